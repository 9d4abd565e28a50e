// A single-borrower cell: one borrow at a time; a nested borrow is a
// programming fault.
#pragma once

#include <utility>

#include "base/panic.h"

namespace ui::sharp {

// Access to the value goes through borrow(), which sets a plain flag that the Borrow's destructor
// clears; the flag gives no locking between threads.
template <class T>
class Cell {
  public:
    Cell() = default;
    explicit Cell(T value) : value_(std::move(value)) {}

    // Points back into its cell, so the cell must neither move nor die while a Borrow lives.
    class Borrow {
      public:
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        ~Borrow() { cell_->borrowed_ = false; }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

      private:
        friend class Cell;
        explicit Borrow(Cell& cell) : cell_(&cell) {}
        Cell* cell_;
    };

    Borrow borrow() {
        if (borrowed_) base::panic("cell already borrowed");
        borrowed_ = true;
        // Built in place in the caller, since a Borrow cannot be copied.
        return Borrow(*this);
    }
    bool borrowed() const { return borrowed_; }

  private:
    T value_{};
    bool borrowed_ = false;
};

}  // namespace ui::sharp

// The editor's events window: the map's events in a filtered, searchable
// list with New, Duplicate and Delete, the event editor pane beside it, and
// what the window does with the pane's and the buttons' actions. Drawn by
// the modal host while the slot holds the events window. UI thread only.
#pragma once

namespace ui::editor {

class EditorScreen;

namespace events {

// One frame of the window; it leaves the slot as the events window, empty
// (closed) or a question.
void window(EditorScreen& screen);

}  // namespace events

}  // namespace ui::editor

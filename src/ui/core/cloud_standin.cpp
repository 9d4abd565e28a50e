/*
 * Each query answers false and each job call returns at once, so finish never waits.
 */
#include "ui/core/cloud_standin.h"

namespace standin {

namespace cloud {
bool active() {
    return false;
}
bool on() {
    return false;
}
bool has_account() {
    return false;
}
void submit_push() {}
void submit_sync() {}
void finish(double) {}
}  // namespace cloud

}  // namespace standin

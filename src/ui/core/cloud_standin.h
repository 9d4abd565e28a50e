// Stand-in for cloud saves until they land: no account, nothing to sync.
#pragma once

namespace standin {
namespace cloud {
bool active();
bool on();
bool has_account();
void submit_push();
void submit_sync();
// Waits for the running job, at most `limit_secs`.
void finish(double limit_secs);
}  // namespace cloud
}  // namespace standin

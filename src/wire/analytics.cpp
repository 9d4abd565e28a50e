#include "wire/analytics.h"

#include "record/record.h"
#include "wire/check.h"

namespace morvek_wire::analytics {

namespace {

constexpr std::size_t DEVICE_TEXT_MAX = 256;

constexpr auto DEVICE_INFO = record::table<DeviceInfo>(
    "DeviceInfo", record::key("os", &DeviceInfo::os),
    record::key("os_version", &DeviceInfo::os_version), record::key("gpu", &DeviceInfo::gpu),
    record::key("gpu_driver", &DeviceInfo::gpu_driver),
    record::key("cpu_cores", &DeviceInfo::cpu_cores), record::key("ram_mb", &DeviceInfo::ram_mb),
    record::key("screen_w", &DeviceInfo::screen_w), record::key("screen_h", &DeviceInfo::screen_h),
    record::key("scale_pct", &DeviceInfo::scale_pct),
    record::key("phone", &DeviceInfo::phone).omit_empty());

}  // namespace

RECORD_CODEC(DeviceInfo, DEVICE_INFO)

Checked DeviceInfo::validate() const {
    const auto text_or_empty = [](std::string_view field, const std::string& v) {
        return check::text_or_empty(field, v, DEVICE_TEXT_MAX);
    };
    Checked ok = check::text("os", os, DEVICE_TEXT_MAX);
    if (ok) ok = text_or_empty("os_version", os_version);
    if (ok) ok = text_or_empty("gpu", gpu);
    if (ok) ok = text_or_empty("gpu_driver", gpu_driver);
    if (ok) ok = check::at_most("cpu_cores", cpu_cores, 1024);
    if (ok) ok = check::at_most("ram_mb", ram_mb, 4000000);
    if (ok) ok = check::at_most("screen_w", screen_w, 16384);
    if (ok) ok = check::at_most("screen_h", screen_h, 16384);
    if (ok) ok = check::at_most("scale_pct", scale_pct, 1000);
    if (ok && phone) ok = text_or_empty("phone", *phone);
    return ok;
}

}  // namespace morvek_wire::analytics

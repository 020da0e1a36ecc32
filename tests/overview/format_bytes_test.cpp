#include <gtest/gtest.h>

#include "overview/disk_info.hpp"
#include "overview/format_bytes.hpp"

namespace pelmora::overview {
namespace {

TEST(FormatBytes, UnitsAndRounding) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.00 KB"},
        {1125, "1.12 KB"},  // exact tie goes to the even digit
        {1135, "1.14 KB"},
        {1500, "1.50 KB"},
        {999999, "1000.00 KB"},  // unit chosen before rounding
        {1000000, "1.00 MB"},
        {999999999, "1000.00 MB"},
        {1000000000, "1.00 GB"},
        {1234500000000, "1.23 TB"},
        {18446744073709551615ULL, "18446744.07 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_bytes(bytes), text) << bytes;
}

TEST(DiskInfo, FiguresFromTheVolume) {
    platform::Volume v;
    v.name = std::string("Data\xff");
    v.mount_point = "/mnt/data";
    v.total = 1000;
    v.free = 250;
    v.available = 250;
    auto d = disk_info_of(v);
    EXPECT_EQ(d.name, "Data\xEF\xBF\xBD");
    EXPECT_EQ(d.used_space, 750u);
    EXPECT_DOUBLE_EQ(d.usage_percent, 75.0);
    EXPECT_EQ(Json(d).dump(),
              R"({"name":"Data�","mount_point":"/mnt/data","total_space":1000,"available_space":250,"used_space":750,"usage_percent":75.0})");

    v.free = 2000;  // more free than total
    d = disk_info_of(v);
    EXPECT_EQ(d.used_space, 0u);
    EXPECT_EQ(d.usage_percent, 0.0);

    v.total = 0;
    v.free = 0;
    v.available = 0;
    d = disk_info_of(v);
    EXPECT_EQ(d.usage_percent, 0.0);
}

}  // namespace
}  // namespace pelmora::overview

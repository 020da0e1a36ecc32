// Disk figures as df shows them: used = total - free blocks, available to the
// user, the share of used + available rounded up to a whole percent.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <sstream>

#include "overview/disk_info.hpp"

namespace pelmora::overview {
namespace {

struct DfLine {
    uint64_t size = 0, used = 0, avail = 0;
    double percent = 0;
    bool operator==(const DfLine&) const = default;
};

std::optional<DfLine> df_of(const std::string& mount_point) {
    const std::string command = "df -B1 --output=size,used,avail,pcent '" + mount_point + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    std::istringstream in(text);
    std::string header, percent;
    std::getline(in, header);
    DfLine line;
    if (!(in >> line.size >> line.used >> line.avail >> percent) || !percent.ends_with('%'))
        return std::nullopt;
    line.percent = std::stod(percent.substr(0, percent.size() - 1));
    return line;
}

TEST(DiskFigures, AgreeWithDfOnThisMachine) {
    auto disks = get_disk_info();
    ASSERT_FALSE(disks.empty());
    for (const auto& disk : disks) {
        // Other processes write to the disk meanwhile: compare with a df reading
        // taken on both sides of ours that did not change.
        bool compared = false;
        for (int attempt = 0; attempt < 20 && !compared; ++attempt) {
            auto before = df_of(disk.mount_point);
            ASSERT_TRUE(before) << "df cannot read " << disk.mount_point;
            DiskInfo ours;
            for (const auto& d : get_disk_info())
                if (d.mount_point == disk.mount_point) ours = d;
            auto after = df_of(disk.mount_point);
            if (!after || !(*before == *after)) continue;
            compared = true;
            EXPECT_EQ(ours.total_space, before->size) << disk.mount_point;
            EXPECT_EQ(ours.used_space, before->used) << disk.mount_point;
            EXPECT_EQ(ours.available_space, before->avail) << disk.mount_point;
            EXPECT_EQ(ours.usage_percent, before->percent) << disk.mount_point;
        }
        if (!compared) ADD_FAILURE() << disk.mount_point << " never held still for df";
    }
}

TEST(DiskFigures, PercentOfTheFillableSpaceRoundedUp) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Case {
        uint64_t used, available;
        double percent;
    };
    for (const auto& c : std::initializer_list<Case>{{0, 0, 0.0},
                                                     {0, 5, 0.0},
                                                     {20, 80, 20.0},
                                                     {1, 2, 34.0},
                                                     {1, 999'999, 1.0},
                                                     {5, 0, 100.0},
                                                     {kMax, kMax, 50.0},
                                                     {kMax, 1, 100.0}})
        EXPECT_EQ(usage_percent(c.used, c.available), c.percent) << c.used << " / " << c.available;
}

TEST(DiskFigures, ReservedBlocksAreNeitherUsedNorAvailable) {
    platform::Volume v;
    v.name = "Data";
    v.mount_point = "/mnt/data";
    v.total = 1000;
    v.free = 900;       // 100 used
    v.available = 400;  // 500 reserved for root
    auto d = disk_info_of(v);
    EXPECT_EQ(d.total_space, 1000u);
    EXPECT_EQ(d.used_space, 100u);
    EXPECT_EQ(d.available_space, 400u);
    EXPECT_EQ(d.usage_percent, 20.0);
}

}  // namespace
}  // namespace pelmora::overview

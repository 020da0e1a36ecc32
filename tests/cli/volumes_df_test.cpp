// `pelmora volumes` against df on this machine: the same size, used and
// available bytes and the same use% for every disk it lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "cli/cli_home.hpp"

namespace pelmora::test {
namespace {

struct Figures {
    std::string size, used, avail, percent;
    bool operator==(const Figures&) const = default;
};

// Mount point -> figures, from `pelmora volumes --csv` (plain fields: mount
// points here hold no commas).
std::map<std::string, Figures> ours(const CliHome& fx) {
    RunResult r = fx.run({"volumes", "--csv"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, Figures> out;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "name,mount_point,size,used,available,use_percent\r");
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line.substr(0, line.size() - 1));
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        if (f.size() == 6) out[f[1]] = Figures{f[2], f[3], f[4], f[5]};
    }
    return out;
}

std::map<std::string, Figures> df() {
    TempDir io;
    const std::string cmd = "df -B1 --output=target,size,used,avail,pcent > '" + (io / "df").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, Figures> out;
    std::istringstream in(read_text(io / "df"));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string target;
        Figures f;
        row >> target >> f.size >> f.used >> f.avail >> f.percent;
        if (f.percent.ends_with("%")) f.percent.pop_back();
        out[target] = f;
    }
    return out;
}

// What differs between two figures of one disk, or "" when they agree: the
// size exactly, used and available bytes within what other programs may
// have written between the two looks (16 MiB, far below any miscount such
// as the blocks reserved for root or another unit), the use% exactly.
std::string difference(const Figures& ours, const Figures& theirs) {
    constexpr long long kDrift = 16ll << 20;
    auto far = [&](const std::string& a, const std::string& b) {
        return std::llabs(std::stoll(a) - std::stoll(b)) > kDrift;
    };
    if (ours.size != theirs.size || ours.percent != theirs.percent || far(ours.used, theirs.used) ||
        far(ours.avail, theirs.avail))
        return "size/used/avail/use% " + ours.size + " " + ours.used + " " + ours.avail + " " + ours.percent +
               " against df's " + theirs.size + " " + theirs.used + " " + theirs.avail + " " + theirs.percent;
    return "";
}

TEST(Volumes, FiguresAreDfFigures) {
    CliHome fx;
    std::string last_difference;
    // A use% may tip over between the two looks: such a try is made again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto mine = ours(fx);
        auto theirs = df();
        ASSERT_FALSE(mine.empty()) << "no disk listed";
        ASSERT_TRUE(mine.contains("/") || !theirs.contains("/")) << "the start-up disk is missing";
        last_difference.clear();
        for (const auto& [mount_point, figures] : mine) {
            ASSERT_TRUE(theirs.contains(mount_point)) << mount_point;
            if (auto d = difference(figures, theirs[mount_point]); !d.empty())
                last_difference = mount_point + ": " + d;
        }
        if (!last_difference.empty()) continue;
        RunResult text = fx.run({"volumes"});
        EXPECT_TRUE(text.out.starts_with("NAME")) << text.out;
        EXPECT_NE(text.out.find("USE%  MOUNTED ON\n"), std::string::npos) << text.out;
        return;
    }
    FAIL() << last_difference;
}

}  // namespace
}  // namespace pelmora::test

#include "hosts/headless/ExpectedLogLines.h"

#include <regex>
#include <vector>

namespace hosts {

namespace {

const std::vector<std::regex>& patterns() {
    static const std::vector<std::regex> list = [] {
        const char* lines[] = {
            // The launch on a machine without outside services or a sound card.
            R"(Running headless as .*)",
            R"(Analytics: usage events stay on this machine: .*)",
            R"(Install attribution is off: no app token is set)",
            R"(Starting without .*)",
            R"(Search-ads attribution is not available on this platform)",
            R"(ADClient Not Available)",
            R"(Cross-promotion: no host is set; no promotion is fetched)",
            R"(Sound enabled \d+)",
            // News.
            R"(Movie: playing .*)",
            R"(Intro movie over: on to the title)",
            R"(Showing scene \w+)",
            R"(Mixpanel - Track Event - .*)",
            R"(Start event timer for .*)",
            R"(Selected item: .*)",
            // Refusals: a way on pressed before it is ready, or one not in the game.
            R"(Character menu: the dressing room cannot be reached; staying)",
            R"(Dressing room: the (character menu|workbench|photo scene) is not built yet; staying)",
            R"(Dressing room: the framed picture is not built yet)",
            R"(Dressing room: the demonstration is over)",
            R"(The \w+ scene cannot be reached yet: staying on this scene)",
            R"(Title screen: no cross-promotion tile to (show yet|hide))",
            R"(Title screen: no parents' page is configured \(parents_page_url\))",
            R"(Not opening a page: another page is still showing)",
            // A workbench item let go in the band along the screen's edge flies home.
            R"(Missed target)",
            // The sleeves board is made even when both sleeves are bare, and then not shown.
            R"(Cutting board: no garment outline to cut)",
        };
        std::vector<std::regex> out;
        for (const char* line : lines) out.emplace_back(line, std::regex::optimize);
        return out;
    }();
    return list;
}

}  // namespace

bool ExpectedLogLines::allows(const std::string& line) {
    for (const auto& pattern : patterns()) {
        if (std::regex_match(line, pattern)) return true;
    }
    return false;
}

}  // namespace hosts

// The automation driver's protocol as the tests and scripts speak it: `help`
// answers one line for each verb of its table, in order, each saying its
// arguments and answer; a verb it does not know is answered as unknown and
// the driver goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "station_session.h"

namespace {

using station_session::StationOptions;
using station_session::StationSession;

StationOptions withoutController() {
  StationOptions options;
  options.startController = false;  // only the driver and the window are asked
  return options;
}

TEST(AutomationDriver, HelpGivesOneLineForEachVerb) {
  StationSession station(withoutController());
  ASSERT_TRUE(station.started()) << station.error();
  const std::vector<std::string> verbs = {
      "wait-window", "wait-gone",   "title",     "command",   "type",     "close",
      "end-session", "wait-dialog", "gone",      "count",     "box-text", "modules",
      "key",         "close-box",   "move",      "open-file", "click",    "get-text",
      "set-text",    "get-check",   "set-check", "enabled",   "style",    "class",
      "combo-items", "combo-get",   "combo-set", "rect",      "help",     "quit"};
  std::istringstream lines(station.value("help"));
  std::vector<std::string> named;
  for (std::string line; std::getline(lines, line);) {
    const std::string verb = line.substr(0, line.find_first_of(" :"));
    named.push_back(verb);
    EXPECT_GT(line.size(), verb.size() + 1) << "a help text follows " << verb;
  }
  EXPECT_EQ(named, verbs);
}

TEST(AutomationDriver, AnUnknownVerbIsAnsweredAsUnknown) {
  StationSession station(withoutController());
  ASSERT_TRUE(station.started()) << station.error();
  EXPECT_EQ(station.drive("fly Options 1"), "err unknown request fly");
  EXPECT_EQ(station.value("title"), "VYR-ETH - Unconnected") << "the driver goes on";
}

}  // namespace

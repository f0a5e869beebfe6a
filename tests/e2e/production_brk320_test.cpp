// The BRK-320 board test of the real station against the virtual
// controller's axes: the report box text of a press, the axis lamps, faults
// injected into the controller (encoder, opto input, rejected axis) and a
// controller that refuses or is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "station_session.h"

namespace {

using station_ids::axisButton;
using station_ids::axisLamp;
using station_ids::kBrk320Test;
using station_ids::kIncludeAux;
using station_ids::kOk;
using station_ids::kTestReport;
using station_session::StationOptions;
using station_session::StationSession;

const std::string kDialog = "\"BRK-320 Interconnect Board Test\"";

std::string control(int id) { return kDialog + " " + std::to_string(id); }

// The report of a full axis test: the two moves with their position and
// encoder values, then the four opto inputs.
struct Report {
  int axis;
  int forwardEncoder = 12345, backwardEncoder = -12345;
  const char* encoderResult = "skipped";
  const char* limitPlus = "pass";
};

std::string reportText(const Report& r) {
  char line[64];
  std::string text = "Testing axis #" + std::to_string(r.axis) + "\r\n  Position Tests\r\n";
  snprintf(line, sizeof line, "    position: %6d pass\r\n", 12345);
  text += line;
  snprintf(line, sizeof line, "    encoder:  %6d %s\r\n", r.forwardEncoder, r.encoderResult);
  text += line;
  snprintf(line, sizeof line, "    position: %6d pass\r\n", -12345);
  text += line;
  snprintf(line, sizeof line, "    encoder:  %6d %s\r\n", r.backwardEncoder, r.encoderResult);
  text += line;
  return text + "  Opto Input Tests\r\n" + "    Limit +:         " + r.limitPlus + "\r\n" +
         "    Limit -:         pass\r\n    Drive Fault:     pass\r\n    Coarse Home:     pass\r\n";
}

// How many enable and move requests the controller got for an axis.
int motionRequestsFor(vctl::SimProcess& controller, int axis) {
  int count = 0;
  for (const std::string& line : controller.control("calls").lines) {
    std::istringstream words(line);
    std::string ms, request, handle, onAxis;
    words >> ms >> request >> handle >> onAxis;
    if ((request == "enable" || request == "moverel") && onAxis == std::to_string(axis)) ++count;
  }
  return count;
}

bool finished(const std::string& report) {
  const size_t last = report.rfind("    Coarse Home:     ");
  const bool optosDone = last != std::string::npos && report.size() > last + 21 &&
                         report.compare(report.size() - 2, 2, "\r\n") == 0;
  return optosDone || report.rfind("Invalid axis number(", 0) == 0;
}

class Brk320Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    StationOptions options;
    options.controllerFirmware = true;  // the motion endpoint refuses `open` in the boot monitor
    options.connect = true;
    station_ = std::make_unique<StationSession>(options);
    ASSERT_TRUE(station_->started()) << station_->error();
    station_->command(kBrk320Test);
    ASSERT_EQ(station_->drive("wait-dialog " + kDialog + " 10000"), "ok");
  }

  StationSession& station() { return *station_; }

  // Presses the axis button and waits for the report; how long it took in
  // milliseconds. The box is emptied first so an earlier report never reads
  // as this one. The press blocks the dialog, so each read waits for it.
  long long press(int axis, std::string* report) {
    station().drive("set-text " + control(kTestReport) + " ");
    const auto start = std::chrono::steady_clock::now();
    station().drive("click " + control(axisButton(axis)));
    for (int i = 0; i < 600; ++i) {
      *report = station().value("get-text " + control(kTestReport));
      if (finished(*report)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  }

  std::string lamp(int axis) { return station().value("get-check " + control(axisLamp(axis))); }

  std::unique_ptr<StationSession> station_;
};

TEST_F(Brk320Dialog, ReportsEachAxisAndShowsItsLamp) {
  vctl::SimProcess& controller = station().controller();
  ASSERT_TRUE(controller.control("fault axis 3 encoder off").ok);
  ASSERT_TRUE(controller.control("fault axis 2 opto limit+ never").ok);
  ASSERT_TRUE(controller.control("fault axis 5 type stepper off").ok);
  for (int axis = 1; axis <= 8; ++axis) EXPECT_EQ(lamp(axis), "0") << "grey before any press";

  struct Case {
    const char* name;
    int axis;
    bool includeAux;
    std::string report;
    const char* lamp;
  };
  const Report encoderOff{3, 0, 0};  // the encoder stays at 0 while the axis moves
  const Report encoderOffChecked{3, 0, 0, "fail"};
  const Report healthyChecked{4, 12345, -12345, "pass"};
  const Report optoNever{2, 12345, -12345, "skipped", "fail"};
  const Case cases[] = {
      {"healthy axis, encoder skipped", 1, false, reportText(Report{1}), "1"},
      {"healthy axis with the encoder judged", 4, true, reportText(healthyChecked), "1"},
      {"encoder off but not judged", 3, false, reportText(encoderOff), "1"},
      {"encoder off and judged", 3, true, reportText(encoderOffChecked), "2"},
      {"axis the configuration rejects: fail, never pass", 5, false,
       "Invalid axis number(5) or type\r\n", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station().drive("set-check " + control(kIncludeAux) + (c.includeAux ? " 1" : " 0"));
    std::string report;
    press(c.axis, &report);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(lamp(c.axis), c.lamp);
  }
  EXPECT_GT(motionRequestsFor(controller, 1), 0) << "a tested axis is enabled and moved";
  EXPECT_EQ(motionRequestsFor(controller, 5), 0) << "a rejected axis is neither enabled nor moved";

  // Limit + never comes: ten one-second polls, then the other three inputs
  // after one poll each.
  station().drive("set-check " + control(kIncludeAux) + " 0");
  std::string report;
  const long long ms = press(2, &report);
  EXPECT_EQ(report, reportText(optoNever));
  EXPECT_EQ(lamp(2), "2");
  EXPECT_GE(ms, 13000 - 50) << "13 one-second waits";
  for (int axis : {6, 7, 8}) EXPECT_EQ(lamp(axis), "0") << "untouched axes stay grey";
}

// A press whose controller cannot be opened shows its box, tests nothing and
// lights the lamp red: the green of an earlier board must not stay lit.
// Each case starts with the lamp green (the first from a real pass).
TEST_F(Brk320Dialog, ControllerThatCannotBeOpenedFailsTheLamp) {
  vctl::SimProcess& controller = station().controller();
  std::string report;
  press(1, &report);
  ASSERT_EQ(lamp(1), "1");

  struct Case {
    const char* name;
    const char* fault;  // nullptr: the controller is stopped
    const char* code;   // nullptr: any code the library gives
  };
  const Case cases[] = {
      {"open refused", "open refuse -2", "-2"},
      {"open gives handle 0", "open refuse 0", "0"},
      {"controller gone", nullptr, nullptr},
  };
  const std::string prefix = "Unable to open KVAPI handle to controller, error: ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault) {
      ASSERT_TRUE(controller.control(std::string("fault ") + c.fault).ok);
    } else {
      ASSERT_EQ(controller.stop(), 0);
    }
    station().drive("set-text " + control(kTestReport) + " unchanged");
    station().drive("set-check " + control(axisLamp(1)) + " 1");
    ASSERT_EQ(lamp(1), "1");
    station().drive("click " + control(axisButton(1)));
    ASSERT_EQ(station().drive("wait-dialog Error 20000"), "ok");
    const std::string text = station().value("box-text Error");
    if (c.code) {
      EXPECT_EQ(text, prefix + c.code);
    } else {
      ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
      const std::string code = text.substr(prefix.size());
      EXPECT_EQ(code.find_first_not_of("-0123456789"), std::string::npos) << code;
      EXPECT_TRUE(code == "0" || code[0] == '-') << "a failure code, not a handle: " << code;
    }
    station().drive("click Error " + std::to_string(kOk));
    ASSERT_EQ(station().drive("gone Error 5000"), "ok");
    EXPECT_EQ(lamp(1), "2") << "not tested, so not a pass";
    for (int axis = 2; axis <= 8; ++axis) EXPECT_EQ(lamp(axis), "0") << "axis " << axis;
    EXPECT_EQ(station().value("get-text " + control(kTestReport)), "unchanged") << "no test ran";
  }
  station().drive("click " + control(kOk));
  EXPECT_EQ(station().drive("gone " + kDialog + " 5000"), "ok");
}

}  // namespace

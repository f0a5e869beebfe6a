// The production commands of the real station that talk KVCL down the
// serial line, checked at the virtual controller's console and in its state:
// the BRK-310 upload and start, the DAC test pattern, the DAC offset dialog
// and the digital pot dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "expect/kvcl_lines.h"
#include "station_session.h"

namespace fs = std::filesystem;

namespace {

using station_ids::kBrk310Test;
using station_ids::kCancel;
using station_ids::kDacTest;
using station_ids::kFiveDown;
using station_ids::kOffsetAdjustment;
using station_ids::kOk;
using station_ids::kOneDown;
using station_ids::kOneUp;
using station_ids::kPotAdjustment;
using station_ids::kTenUp;
using station_ids::kZeroOffset;
using station_ids::selectRadio;
using station_session::received;
using station_session::StationOptions;
using station_session::StationSession;

// The file the BRK-310 command uploads; both BRK-310 tests write it into the production folder and
// then look for it under this name in the controller's home/user folder.
const std::string kBrk310File = "5084_310_test.vyr1";
// Dialog titles keep their own quotes, so a title with spaces stays one argument in the
// space-separated driver requests such as "wait-dialog <title> 10000".
const std::string kDacDialog = "\"DAC Offset Adjustment\"";
const std::string kPotDialog = "\"Digital Pot Adjustment\"";

// Builds the "title id" pair that the click and get-check requests take; for example,
// control(kDacDialog, 7) gives "\"DAC Offset Adjustment\" 7".
std::string control(const std::string& dialog, int id) { return dialog + " " + std::to_string(id); }

// A station connected to a controller whose firmware runs, so that the KVCL
// lines take effect there.
class ProductionSerial : public ::testing::Test {
 protected:
  // Each test starts with a connected station whose controller runs firmware, so KVCL lines change
  // the controller's state. The console is emptied afterwards, so the line feed sent on connecting
  // never shows in a comparison.
  void SetUp() override {
    StationOptions options;
    options.controllerFirmware = true;
    options.connect = true;
    station_ = std::make_unique<StationSession>(options);
    // An ASSERT in SetUp keeps the test body from running when the station failed to start, and
    // error() gives the reason.
    ASSERT_TRUE(station_->started()) << station_->error();
    clearConsole();
  }

  StationSession& station() { return *station_; }
  vctl::SimProcess& controller() { return station_->controller(); }
  // Reads a value the firmware keeps, such as "offsets" or "pattern_running", as text.
  std::string state(const std::string& key) { return station_->controllerValue(key); }
  void clearConsole() { controller().control("rx clear"); }

  // The console bytes once `expected` bytes have arrived (or after the
  // time-out), with a short settle so that anything extra shows too.
  std::string receivedAfter(size_t expected, int timeoutMs = 10000, int settleMs = 400) {
    // Polls every 50 ms until the console holds at least `expected` bytes or timeoutMs has run
    // out. Called with expected 1 and a short time-out, it checks that nothing arrives; the settle
    // afterwards lets surplus bytes show in an exact comparison.
    for (int waited = 0; waited < timeoutMs && received(station()).size() < expected; waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    return received(station());
  }

  void openDialog(int command, const std::string& dialog) {
    station().command(command);
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a missing dialog.
    ASSERT_EQ(station().drive("wait-dialog " + dialog + " 10000"), "ok");
  }
  void expectGone(const std::string& dialog) {
    EXPECT_EQ(station().drive("gone " + dialog + " 5000"), "ok");
  }
  std::string checked(const std::string& dialog, int id) {
    // Gives "1" for a checked control and "0" for an unchecked one, which is what the tests
    // compare against.
    return station().value("get-check " + control(dialog, id));
  }

  std::unique_ptr<StationSession> station_;
};

// The time of the read that brought byte `index` of the console log.
long long arrivalOf(const std::vector<vctl::ConsoleChunk>& chunks, size_t index) {
  // Adds up chunk sizes until the total passes index. With chunks of 5 and 3 bytes, index 6 falls
  // in the second chunk and gets its time; an index past the last byte gives -1.
  size_t seen = 0;
  for (const vctl::ConsoleChunk& chunk : chunks) {
    seen += chunk.bytes.size();
    if (index < seen) return chunk.ms;
  }
  return -1;
}

TEST_F(ProductionSerial, Brk310SendsNothingWhenTheUploadFails) {
  struct Case {
    const char* name;
    bool filePresent;
    const char* fault;  // nullptr: none
  };
  const Case cases[] = {
      {"no test file in the production folder", false, nullptr},
      {"the controller refuses the upload", true, "ftp refuse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing the file makes the upload itself the failing step in the second case, rather than a
    // missing file.
    if (c.filePresent) std::ofstream(station().productionFolder() + kBrk310File) << "ve\r\n";
    if (c.fault) {
      ASSERT_TRUE(controller().control(std::string("fault ") + c.fault).ok);
    }
    // Cleared after the setup, so only bytes caused by the command are counted.
    clearConsole();
    station().command(kBrk310Test);
    // The error dialog gets up to 70 s, the same limit the successful upload is given below.
    ASSERT_EQ(station().drive("wait-dialog Error 70000"), "ok");
    station().drive("click Error " + std::to_string(kOk));
    ASSERT_EQ(station().drive("gone Error 5000"), "ok");
    // Waits at most 1 s for a first byte; an empty result means neither the run line nor the start
    // line was sent.
    EXPECT_EQ(receivedAfter(1, 1000), "") << "nothing goes down the line";
    EXPECT_EQ(controller().control("files").lines.size(), 0u);
  }
}

TEST_F(ProductionSerial, Brk310UploadsTheMacroFileAndStartsIt) {
  std::ofstream(station().productionFolder() + kBrk310File) << "ve\r\n";
  // The run line quotes the file name: ec, then the name in quotes, then CR.
  const std::string runLine = "ec\"" + kBrk310File + "\"\r";
  const std::string startLine = "mc150,mc250,mc350,mc450\r";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + ": nothing remembers an earlier run");
    fs::remove(controller().info().root + "/home/user/" + kBrk310File);  // so run 2 must upload too
    clearConsole();
    station().command(kBrk310Test);
    // An exact comparison: both lines, in this order, and nothing else.
    EXPECT_EQ(receivedAfter(runLine.size() + startLine.size(), 70000), runLine + startLine);
    const auto files = controller().control("files").lines;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find(" home/user/" + kBrk310File), std::string::npos) << files[0];
    const auto chunks = vctl::parseConsoleLog(controller().control("rx").lines);
    // Byte runLine.size() is the first byte of the start line and the byte before it is the run
    // line's CR, so the difference in their read times is the pause between the lines. 10 ms of
    // slack is allowed below 100.
    const long long gap = arrivalOf(chunks, runLine.size()) - arrivalOf(chunks, runLine.size() - 1);
    EXPECT_GE(gap, 100 - 10) << "the start line follows the run line after 100 ms";
  }
  // Each run's start line is added to mc with a comma between, so two runs give the four macros
  // twice.
  EXPECT_EQ(state("mc"), "mc150,mc250,mc350,mc450,mc150,mc250,mc350,mc450")
      << "both runs reached the firmware";
}

TEST_F(ProductionSerial, DacTestStartsAndStopsThePattern) {
  const std::string start = kvcl_lines::dacPatternStart();
  // 8 lines of 39 bytes and 8 lines of 16 bytes make 16 lines, so there are 15 pauses between the
  // first line and the last.
  ASSERT_EQ(start.size(), 8u * 39 + 8u * 16);
  EXPECT_EQ(state("pattern_running"), "0");

  station().command(kDacTest);
  EXPECT_EQ(receivedAfter(start.size()), start);
  const auto chunks = vctl::parseConsoleLog(controller().control("rx").lines);
  // 15 pauses of 10 ms make 150 ms; 50 ms of slack is allowed.
  EXPECT_GE(arrivalOf(chunks, start.size() - 1) - arrivalOf(chunks, 0), 15 * 10 - 50)
      << "10 ms after each line, not all at the end: the last line comes 15 pauses after the first";
  EXPECT_EQ(state("pattern_running"), "1");
  EXPECT_EQ(state("pattern_axes"), "1,2,3,4,5,6,7,8");

  clearConsole();
  // The same command toggles the pattern: a second choice sends the 6-byte stop line "wc,et\r".
  station().command(kDacTest);
  EXPECT_EQ(receivedAfter(6), "wc,et\r");
  EXPECT_EQ(state("pattern_running"), "0");

  clearConsole();
  station().command(kDacTest);
  EXPECT_EQ(receivedAfter(start.size()), start) << "a third choice starts it again";
}

TEST_F(ProductionSerial, DacOffsetDialogStepsTheSelectedAxis) {
  openDialog(kOffsetAdjustment, kDacDialog);
  EXPECT_EQ(checked(kDacDialog, selectRadio(1)), "1") << "axis 1 on the first opening";
  // 500 ms with no byte shows that opening the dialog sent nothing.
  EXPECT_EQ(receivedAfter(1, 500), "") << "opening sends nothing";

  struct Step {
    const char* name;
    int axisRadio;
    int button;
    const char* line;
  };
  const Step steps[] = {
      {"zero on axis 12: two-digit axis", selectRadio(12), kZeroOffset, "12nd0\r"},
      {"10 counts up on axis 12", selectRadio(12), kTenUp, "12nd10\r"},
      {"5 counts down on axis 3", selectRadio(3), kFiveDown, "3nd-5\r"},
      {"5 counts down again", selectRadio(3), kFiveDown, "3nd-5\r"},
      {"1 count up on axis 3", selectRadio(3), kOneUp, "3nd1\r"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The console is cleared after the radio click, so the comparison holds only the button's
    // line.
    station().drive("click " + control(kDacDialog, s.axisRadio));
    clearConsole();
    station().drive("click " + control(kDacDialog, s.button));
    EXPECT_EQ(receivedAfter(std::string(s.line).size()), s.line);
    EXPECT_EQ(checked(kDacDialog, s.axisRadio), "1");
  }
  // Axis 3 goes -5, -5, +1 to -9; axis 12 is zeroed and then gets +10 to 10; every other axis
  // stays 0.
  EXPECT_EQ(state("offsets"), "0 0 -9 0 0 0 0 0 0 0 0 10");

  for (const char* leave : {"Escape", "Cancel", "close box"}) {
    SCOPED_TRACE(leave);
    clearConsole();
    const std::string name = leave;
    // 27 is the key code of Escape.
    if (name == "Escape") station().drive("key " + kDacDialog + " 27");
    if (name == "Cancel") station().drive("click " + control(kDacDialog, kCancel));
    if (name == "close box") station().drive("close-box " + kDacDialog);
    expectGone(kDacDialog);
    // Each way of leaving sends "ve\r" and keeps the selected axis. Stored offsets are checked
    // only after OK.
    EXPECT_EQ(receivedAfter(3), "ve\r");
    openDialog(kOffsetAdjustment, kDacDialog);
    EXPECT_EQ(checked(kDacDialog, selectRadio(3)), "1") << "axis 3 is remembered";
    EXPECT_EQ(checked(kDacDialog, selectRadio(1)), "0");
  }

  clearConsole();
  station().drive("click " + control(kDacDialog, kOk));
  expectGone(kDacDialog);
  // OK sends "0nd0\r"; after it, stored_offsets equals the stepped offsets and the mode is pmon.
  EXPECT_EQ(receivedAfter(5), "0nd0\r");
  EXPECT_EQ(state("stored_offsets"), "0 0 -9 0 0 0 0 0 0 0 0 10");
  EXPECT_EQ(state("mode"), "pmon") << "the controller stores the offsets and resets";
}

TEST_F(ProductionSerial, PotDialogStepsTheSelectedChannel) {
  // The lines every opening of the dialog sends, checked again after each reopening below.
  const std::string opening = kvcl_lines::potCentreLines();
  openDialog(kPotAdjustment, kPotDialog);
  EXPECT_EQ(receivedAfter(opening.size()), opening);
  EXPECT_EQ(checked(kPotDialog, selectRadio(1)), "1") << "channel 1 on the first opening";

  struct Step {
    const char* name;
    int channelRadio;
    int button;
    const char* line;
  };
  // The button labels do not match the steps: "10 counts" steps 50, "5 counts" steps 10, and "1
  // count" steps 1.
  const Step steps[] = {
      {"\"10 counts\" up steps 50", selectRadio(3), kTenUp, "3SO50\r"},
      {"\"5 counts\" down steps 10", selectRadio(3), kFiveDown, "3SO-10\r"},
      {"\"1 count\" up on channel 8", selectRadio(8), kOneUp, "8SO1\r"},
      {"back to channel 3", selectRadio(3), kOneDown, "3SO-1\r"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    station().drive("click " + control(kPotDialog, s.channelRadio));
    clearConsole();
    station().drive("click " + control(kPotDialog, s.button));
    EXPECT_EQ(receivedAfter(std::string(s.line).size()), s.line);
  }
  // Channel 3 is 32768+50-10-1 = 32807, channel 8 is 32768+1 = 32769, and the others stay at
  // 32768.
  EXPECT_EQ(state("pots"), "32768 32768 32807 32768 32768 32768 32768 32769");

  for (const char* leave : {"Escape", "close box"}) {
    SCOPED_TRACE(leave);
    clearConsole();
    if (std::string(leave) == "Escape")
      station().drive("key " + kPotDialog + " 27");
    else
      station().drive("close-box " + kPotDialog);
    expectGone(kPotDialog);
    EXPECT_EQ(receivedAfter(1, 800), "") << "leaving without OK sends nothing";
    // Write protection stays off until OK, which sets it (checked below).
    EXPECT_EQ(state("pots_write_protected"), "0");
    openDialog(kPotAdjustment, kPotDialog);
    EXPECT_EQ(receivedAfter(opening.size()), opening) << "opening always resends both lines";
    EXPECT_EQ(checked(kPotDialog, selectRadio(3)), "1") << "channel 3 is remembered";
    EXPECT_EQ(checked(kPotDialog, selectRadio(1)), "0");
  }

  clearConsole();
  station().drive("click " + control(kPotDialog, kOk));
  expectGone(kPotDialog);
  // Two lines, "0SO0\r" and "wc\r", for 8 bytes in all.
  EXPECT_EQ(receivedAfter(8), "0SO0\rwc\r");
  EXPECT_EQ(state("pots_write_protected"), "1");
}

}  // namespace

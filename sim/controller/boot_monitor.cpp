// The boot monitor's commands: set hostport, load (waits for TFTP), copy
// [-f], fill, g, help. Memory is modelled as regions of known content
// (an image, a fill value) in RAM (80000000-83ffffff) and flash
// (b0000000 firmware, b03f0000 configuration, b0400000 FPGA).
#include "boot_monitor.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

#include "console_dialogue.h"
#include "srecord.h"

namespace vctl {

namespace {

enum class Area { None, Ram, FirmwareFlash, ConfigFlash, FpgaFlash };

// end is exclusive, and callers compare the 64-bit sum address + size against it. An extent ending
// exactly at end passes: RAM 80000000 with size 4000000 gives 84000000.
struct AreaInfo {
  Area area;
  uint32_t start;
  uint64_t end;  // exclusive
  const char* name;
};

// The three flash areas sit back to back. The area is picked by an extent's first address, and the
// extent must end inside that same area, so one copy never spans two areas.
const AreaInfo kAreas[] = {
    {Area::Ram, 0x80000000u, 0x84000000ull, "RAM"},
    {Area::FirmwareFlash, 0xb0000000u, 0xb03f0000ull, "firmware flash"},
    {Area::ConfigFlash, 0xb03f0000u, 0xb0400000ull, "config flash"},
    {Area::FpgaFlash, 0xb0400000u, 0xb0800000ull, "FPGA flash"},
};

// Scans kAreas in order. It returns nullptr for an address outside all four, such as 90000000.
const AreaInfo* areaOf(uint32_t address) {
  for (const AreaInfo& a : kAreas)
    if (address >= a.start && address < a.end) return &a;
  return nullptr;
}

// Lower-case hex without padding, used for sizes, offsets and values; hex8 pads addresses to eight
// digits.
std::string hex(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "%" PRIx64, v);
  return b;
}

std::string hex8(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%08x", v);
  return b;
}

// Strips an optional 0x or 0X prefix, then takes 1 to 16 hex digits of either case. It fails as
// soon as the running value passes limit, so "100000000" with limit ffffffff fails on its ninth
// digit. A bare "0x" keeps its prefix and fails on the 'x'. On failure *out is left unchanged.
bool parseHex(std::string text, uint64_t limit, uint64_t* out) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text = text.substr(2);
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (!isxdigit(static_cast<unsigned char>(c))) return false;
    v = v * 16 + static_cast<uint64_t>(
                     isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10));
    // Because v is at most limit (ffffffff in this file) before the next multiply, v * 16 + 15
    // always fits in 64 bits.
    if (v > limit) return false;
  }
  *out = v;
  return true;
}

// Splits on whitespace by stream extraction, so runs of blanks make no empty words and a blank
// line gives an empty vector.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Any kind not listed, None included, reads as "nothing loaded".
std::string describeContent(const MemoryContent& c) {
  switch (c.kind) {
    case ContentKind::Firmware:
      return "firmware image " + c.imageName + " (" + std::to_string(c.imageBytes) +
             " data bytes, version " + c.version + ")";
    case ContentKind::Fpga:
      return "FPGA image " + c.imageName + " (" + std::to_string(c.imageBytes) + " data bytes)";
    case ContentKind::Fill:
      return "fill value " + hex(c.fillValue);
    default:
      return "nothing loaded";
  }
}

std::string line(const std::string& text) { return text + "\r\n"; }

// Every error ends with the boot prompt, so the monitor is ready for the next command.
std::string error(const std::string& text) { return line("error: " + text) + kBootPrompt; }

// A bare "set" reports the current hostport. Only ethernet, tty0 and tty1 are stored, and cmdLoad
// refuses to wait unless the stored value is ethernet.
std::string cmdSet(Controller& ctl, const std::vector<std::string>& w) {
  if (w.size() == 1) return line("hostport " + ctl.state.hostport) + kBootPrompt;
  if (w.size() != 3 || w[1] != "hostport")
    return error("set knows only 'hostport'; type 'set hostport ethernet'");
  if (w[2] != "ethernet" && w[2] != "tty0" && w[2] != "tty1")
    return error("hostport must be ethernet, tty0 or tty1; type 'set hostport ethernet'");
  ctl.state.hostport = w[2];
  return line("hostport set to " + w[2]) + kBootPrompt;
}

// Takes at most one hex offset. On success it sets loadWaiting and returns no prompt. The prompt
// comes later, from imageReceived or from the cancel in the console code. The stored offset is
// added to the image's low address there.
std::string cmdLoad(Controller& ctl, const std::vector<std::string>& w) {
  uint64_t offset = 0;
  if (w.size() > 2 || (w.size() == 2 && !parseHex(w[1], 0xffffffffu, &offset)))
    return error("usage: load [offset] (hex), e.g. load 1000000");
  if (ctl.state.hostport != "ethernet")
    return error("hostport is " + ctl.state.hostport +
                 ", images come only by TFTP here; type 'set hostport ethernet' first");
  ctl.state.loadWaiting = true;
  ctl.state.loadOffset = static_cast<uint32_t>(offset);
  addEvent(ctl, "load waiting offset " + hex(offset));
  return line("Waiting for an S-record image by TFTP on " + ctl.hostText + " port " +
              std::to_string(ctl.tftpPort) + " (load offset " + hex(offset) +
              "); press Enter to cancel");
}

// "-f" is recognised only as the first argument. Exactly three hex numbers must follow it, and a
// size of zero is rejected.
std::string cmdCopy(Controller& ctl, const std::vector<std::string>& w) {
  size_t i = 1;
  bool toFlash = false;
  if (i < w.size() && w[i] == "-f") {
    toFlash = true;
    ++i;
  }
  uint64_t src = 0, dst = 0, size = 0;
  if (w.size() - i != 3 || !parseHex(w[i], 0xffffffffu, &src) ||
      !parseHex(w[i + 1], 0xffffffffu, &dst) || !parseHex(w[i + 2], 0xffffffffu, &size) ||
      size == 0)
    return error("usage: copy [-f] src dst size (hex), e.g. copy 81030000 80030000 300000");
  // Example: "copy 81030000 80030000 300000" has both ends in RAM. The source ends at 81330000 and
  // the destination at 80330000, both within 84000000, so the copy passes.
  const AreaInfo* from = areaOf(static_cast<uint32_t>(src));
  const AreaInfo* to = areaOf(static_cast<uint32_t>(dst));
  if (!from || src + size > from->end)
    return error("source " + hex8(static_cast<uint32_t>(src)) + "+" + hex(size) +
                 " is not inside RAM (80000000-83ffffff) or one flash area");
  if (!to || dst + size > to->end)
    return error(
        "destination " + hex8(static_cast<uint32_t>(dst)) + "+" + hex(size) +
        " is not inside RAM or one flash area (b0000000 firmware, b03f0000 config, b0400000 FPGA)");
  // Flash destinations need -f and RAM destinations must not have it, so the flag always matches
  // the destination.
  if (toFlash && to->area == Area::Ram)
    return error(hex8(static_cast<uint32_t>(dst)) +
                 " is RAM; use copy without -f to copy into RAM");
  if (!toFlash && to->area != Area::Ram)
    return error(hex8(static_cast<uint32_t>(dst)) + " is " + to->name +
                 "; use copy -f to program flash");

  // content stays None unless the source address is the exact start of a region, or lies anywhere
  // in a fill region, since a fill is the same byte throughout. Copying from the middle of an
  // image therefore gives None and the "undefined" warning.
  MemoryContent content;
  const MemoryRegion* region = regionAt(ctl.state, static_cast<uint32_t>(src));
  if (region && (region->start == src || region->content.kind == ContentKind::Fill))
    content = region->content;
  std::string out;
  if (toFlash) {
    out += line("Programming " + std::string(to->name) + ": " + hex(size) + " (" +
                std::to_string(size) + ") bytes from " + hex8(static_cast<uint32_t>(src)) + " to " +
                hex8(static_cast<uint32_t>(dst)));
  } else {
    out += line("Copied " + hex(size) + " (" + std::to_string(size) + ") bytes from " +
                hex8(static_cast<uint32_t>(src)) + " to " + hex8(static_cast<uint32_t>(dst)));
  }
  out += line("  source holds: " + describeContent(content));
  if (content.kind == ContentKind::None)
    out += line("warning: nothing was loaded at " + hex8(static_cast<uint32_t>(src)) +
                "; the copied bytes are undefined");
  if (to->area == Area::FpgaFlash && content.kind == ContentKind::Firmware)
    out += line("warning: this is a firmware image, not an FPGA image");
  if (to->area == Area::FirmwareFlash && content.kind == ContentKind::Fpga)
    out += line("warning: this is an FPGA image, not a firmware image");
  // This check is made only for image content. It warns when size is shorter than the source
  // region.
  if (region && content.kind != ContentKind::Fill && content.kind != ContentKind::None &&
      region->size > size)
    out += line("warning: the image is " + hex(region->size) + " bytes long; only the first " +
                hex(size) + " were copied");
  // The destination is recorded with the copied length and the source's content description.
  storeRegion(ctl.state, static_cast<uint32_t>(dst), static_cast<uint32_t>(size), content);
  // Only the byte value ff counts as a reset; a fill of any other value is stored without this
  // message.
  if (to->area == Area::ConfigFlash && content.kind == ContentKind::Fill &&
      content.fillValue == 0xff)
    out += line("Config flash reset to factory default");
  if (toFlash) out += line("Flash programmed and verified");
  addEvent(ctl, std::string(toFlash ? "copy -f " : "copy ") + hex8(static_cast<uint32_t>(src)) +
                    " " + hex8(static_cast<uint32_t>(dst)) + " " + hex(size) + " " +
                    contentKindName(content.kind));
  return out + kBootPrompt;
}

// end is inclusive and must lie in the same RAM window as start. value is limited to one byte by
// parseHex's limit. Example: "fill 81000000 8100ffff ff" gives size 10000.
std::string cmdFill(Controller& ctl, const std::vector<std::string>& w) {
  uint64_t start = 0, end = 0, value = 0;
  if (w.size() != 4 || !parseHex(w[1], 0xffffffffu, &start) || !parseHex(w[2], 0xffffffffu, &end) ||
      !parseHex(w[3], 0xff, &value) || end < start)
    return error(
        "usage: fill start end value (hex; value one byte), e.g. fill 81000000 8100ffff ff");
  const AreaInfo* a = areaOf(static_cast<uint32_t>(start));
  if (!a || a->area != Area::Ram || end >= a->end)
    return error(
        "fill works on RAM only (80000000-83ffffff); fill RAM, then copy -f it into flash");
  MemoryContent content;
  content.kind = ContentKind::Fill;
  content.fillValue = static_cast<unsigned>(value);
  uint64_t size = end - start + 1;
  storeRegion(ctl.state, static_cast<uint32_t>(start), static_cast<uint32_t>(size), content);
  addEvent(ctl, "fill " + hex8(static_cast<uint32_t>(start)) + " " +
                    hex8(static_cast<uint32_t>(end)) + " " + hex(value));
  return line("Filled " + hex8(static_cast<uint32_t>(start)) + "-" +
              hex8(static_cast<uint32_t>(end)) + " (" + hex(size) + " bytes) with " + hex(value)) +
         kBootPrompt;
}

// Succeeds only when the address is the first byte of a firmware region. Fill, none, FPGA and
// mid-image addresses each get their own error. On success, enterFirmware switches the mode and
// the banner shows ctl.state.runningVersion.
std::string cmdGo(Controller& ctl, const std::vector<std::string>& w) {
  uint64_t address = 0;
  if (w.size() != 2 || !parseHex(w[1], 0xffffffffu, &address))
    return error("usage: g address (hex), e.g. g 80030000");
  const MemoryRegion* region = regionAt(ctl.state, static_cast<uint32_t>(address));
  std::string at = hex8(static_cast<uint32_t>(address));
  if (!region || region->content.kind == ContentKind::None ||
      region->content.kind == ContentKind::Fill)
    return error("no firmware at " + at +
                 "; load it (load 1000000) and copy it (copy 81030000 80030000 300000) first");
  if (region->content.kind == ContentKind::Fpga)
    return error(at + " holds the FPGA image " + region->content.imageName +
                 ", not firmware; load rtems-vovede.hex and copy it there first");
  if (region->start != address)
    return error(at + " is not where the firmware starts; type g " + hex8(region->start));
  std::string version = region->content.version;
  enterFirmware(ctl, version);
  return firmwareBanner(ctl.state.runningVersion, static_cast<uint32_t>(address));
}

std::string help() {
  return line("Commands:") + line("  set hostport ethernet        take images from the network") +
         line(
             "  load [offset]                wait for an S-record image by TFTP (e.g. load "
             "1000000)") +
         line("  copy [-f] src dst size       copy memory; -f programs flash (hex numbers)") +
         line("  fill start end value         fill RAM with a byte value (hex)") +
         line(
             "  g address                    start the firmware held at address (e.g. g "
             "80030000)") +
         kBootPrompt;
}

}  // namespace

// Lower-cases the name, then looks for "gatefab" or "fpga" anywhere in it. "Top_FPGA.hex" is an
// FPGA image, while any other name, even an empty one, is firmware.
ContentKind imageKindFromName(const std::string& fileName) {
  std::string lower;
  for (char c : fileName) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (lower.find("gatefab") != std::string::npos || lower.find("fpga") != std::string::npos)
    return ContentKind::Fpga;
  return ContentKind::Firmware;
}

// Dispatches on the first word with case-sensitive matches. A blank line returns only the prompt,
// and "h" and "?" act as "help".
std::string bootMonitorLine(Controller& ctl, const std::string& text) {
  std::vector<std::string> w = words(text);
  if (w.empty()) return kBootPrompt;
  const std::string& cmd = w[0];
  if (cmd == "set") return cmdSet(ctl, w);
  if (cmd == "load") return cmdLoad(ctl, w);
  if (cmd == "copy") return cmdCopy(ctl, w);
  if (cmd == "fill") return cmdFill(ctl, w);
  if (cmd == "g") return cmdGo(ctl, w);
  if (cmd == "help" || cmd == "h" || cmd == "?") return help();
  return error("unknown command '" + cmd + "'; type 'help' for the boot monitor's commands");
}

// Ends the wait before checking the image, so a bad image also leaves the monitor no longer
// waiting. lastImage is recorded whether the image is good or bad, but a bad one stores no memory
// region.
std::string imageReceived(Controller& ctl, const std::string& fileName, const std::string& data) {
  ControllerState& st = ctl.state;
  st.loadWaiting = false;
  SRecordSummary sum = checkSRecordImage(data);
  LoadedImage img;
  img.present = true;
  img.good = sum.ok;
  img.name = fileName;
  img.kind = imageKindFromName(fileName);
  img.fileBytes = data.size();
  img.dataBytes = sum.dataBytes;
  img.records = sum.records;
  img.lowAddress = sum.lowAddress;
  img.highAddress = sum.highAddress;
  img.hasEntry = sum.hasEntry;
  img.entryAddress = sum.entryAddress;
  // Only firmware images get a version. It comes from the S-record header, or
  // kDefaultFirmwareVersion when the header gives none.
  if (img.kind == ContentKind::Firmware) {
    img.version = versionFromHeader(sum.header);
    if (img.version.empty()) img.version = kDefaultFirmwareVersion;
  }
  if (!sum.ok) {
    // A nonzero badLine puts "line N: " before the problem text.
    img.problem =
        sum.badLine ? "line " + std::to_string(sum.badLine) + ": " + sum.problem : sum.problem;
    st.lastImage = img;
    addEvent(ctl,
             "tftp image " + fileName + " " + std::to_string(data.size()) + " bad " + img.problem);
    return line("Load failed: " + fileName + " " + img.problem + "; nothing was loaded") +
           kBootPrompt;
  }
  st.lastImage = img;
  // Example: after "load 1000000", an image whose low address is 80030000 lands at 81030000. That
  // is the source address in the copy example of cmdGo's error text.
  uint32_t at = sum.lowAddress + st.loadOffset;
  // An image without data records stores nothing. Otherwise one region is stored, spanning
  // lowAddress through highAddress inclusive, gaps included.
  if (sum.dataRecords > 0) {
    MemoryContent content;
    content.kind = img.kind;
    content.imageName = fileName;
    content.imageBytes = sum.dataBytes;
    content.version = img.version;
    storeRegion(st, at, sum.highAddress - sum.lowAddress + 1, content);
  }
  addEvent(ctl, "tftp image " + fileName + " " + std::to_string(data.size()) + " ok " +
                    std::to_string(sum.dataBytes) + " data bytes");
  std::string out = line("Loaded " + fileName + " (" + contentKindName(img.kind) +
                         " image): " + std::to_string(sum.dataBytes) + " data bytes in " +
                         std::to_string(sum.records) + " records");
  if (sum.dataRecords > 0)
    out += line("  addresses " + hex8(sum.lowAddress) + "-" + hex8(sum.highAddress) + ", offset " +
                hex(st.loadOffset) + ": now in RAM at " + hex8(at));
  if (sum.hasEntry) out += line("  entry address " + hex8(sum.entryAddress));
  return out + kBootPrompt;
}

}  // namespace vctl

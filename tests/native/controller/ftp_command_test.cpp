// FTP control lines taken apart: verb and argument, and every refusal with
// the reply it gets.
#include <gtest/gtest.h>

#include <string>

#include "ftp_command.h"

namespace {

using vctl::FtpLineStatus;

// A refused line leaves verb and argument empty, and an accepted verb is upper-cased. The argument
// keeps its blanks except a final CR. "STOR " plus longest is exactly kFtpMaxCommandLine bytes,
// the longest accepted; one byte more is TooLong. A 17-letter verb, a digit, a leading blank or
// telnet bytes before the verb all give NoVerb.
TEST(FtpCommand, LinesTakenApart) {
  struct Row {
    const char* name;
    std::string line;
    FtpLineStatus status;
    const char* verb;
    std::string argument;
  };
  const std::string longest(vctl::kFtpMaxCommandLine - 5, 'a');
  const Row rows[] = {
      {"verb alone", "QUIT", FtpLineStatus::Ok, "QUIT", ""},
      {"lower-case verb", "stor x.hex", FtpLineStatus::Ok, "STOR", "x.hex"},
      {"argument keeps its blanks", "STOR my file .hex ", FtpLineStatus::Ok, "STOR",
       "my file .hex "},
      {"CR left by the reader", "TYPE I\r", FtpLineStatus::Ok, "TYPE", "I"},
      {"blank after the verb", "PASV ", FtpLineStatus::Ok, "PASV", ""},
      {"longest line", "STOR " + longest, FtpLineStatus::Ok, "STOR", longest},
      {"one byte over", "STOR " + longest + "b", FtpLineStatus::TooLong, "", ""},
      {"NUL in the name", std::string("STOR a\0b.hex", 12), FtpLineStatus::HasNul, "", ""},
      {"NUL in the verb", std::string("ST\0R x", 6), FtpLineStatus::HasNul, "", ""},
      {"CR inside", "STOR a\rb", FtpLineStatus::HasLineBreak, "", ""},
      {"LF inside", "STOR a\nb", FtpLineStatus::HasLineBreak, "", ""},
      {"empty line", "", FtpLineStatus::NoVerb, "", ""},
      {"leading blank", " STOR x", FtpLineStatus::NoVerb, "", ""},
      {"digit in the verb", "ST0R x", FtpLineStatus::NoVerb, "", ""},
      {"telnet interrupt before the verb",
       "\xff\xf4\xff\xf2"
       "ABOR",
       FtpLineStatus::NoVerb, "", ""},
      {"verb too long", "ABCDEFGHIJKLMNOPQ x", FtpLineStatus::NoVerb, "", ""},
  };
  for (const Row& r : rows) {
    vctl::FtpCommand c = vctl::parseFtpCommand(r.line);
    EXPECT_EQ(c.status, r.status) << r.name;
    EXPECT_EQ(c.verb, r.verb) << r.name;
    EXPECT_EQ(c.argument, r.argument) << r.name;
  }
}

// Each reply starts with its three-digit code and a blank and holds no CR, LF or NUL; only TooLong
// also ends the session, and Ok gets an empty reply.
TEST(FtpCommand, RefusalReplies) {
  struct Row {
    FtpLineStatus status;
    const char* code;
    bool endsSession;
  };
  const Row rows[] = {
      {FtpLineStatus::TooLong, "500 ", true},
      {FtpLineStatus::HasNul, "501 ", false},
      {FtpLineStatus::HasLineBreak, "501 ", false},
      {FtpLineStatus::NoVerb, "500 ", false},
  };
  for (const Row& r : rows) {
    std::string reply = vctl::ftpRefusalReply(r.status);
    EXPECT_EQ(reply.substr(0, 4), r.code) << reply;
    EXPECT_EQ(reply.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << reply;
    EXPECT_EQ(vctl::ftpRefusalEndsSession(r.status), r.endsSession) << reply;
  }
  EXPECT_EQ(vctl::ftpRefusalReply(FtpLineStatus::Ok), "");
}

}  // namespace

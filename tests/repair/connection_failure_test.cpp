// Why a connection or a login failed, from the messages the drivers give: the tool's explanation for
// each, the most particular cause first.

#include "repair/telling/connection_texts.h"
#include "repair/server/server_refusals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quenlor {
namespace {

using namespace ConnectionText;
using ::testing::ElementsAre;

ServerMessage Said(int number, std::string text = {}, int state = 0) {
    return {number, state, number > 0 && number < 20000 ? 14 : 16, 0, std::move(text)};
}

TEST(ConnectionFailure, EachCauseIsExplainedFromTheDriversMessages) {
    const std::string unable = "Unable to connect to data source";
    struct Case {
        std::string name;
        std::vector<ServerMessage> messages;
        ConnectionAttempt attempt;
        std::vector<std::string> explained;
    };
    const Case cases[] = {
        {"refused", {Said(20009, "Unable to connect: Adaptive Server is unavailable or does not exist"), Said(0, unable)},
         {}, {kNothingListens.str()}},
        {"refused, Microsoft's", {Said(10061, "TCP Provider: No connection could be made")}, {}, {kNothingListens.str()}},
        {"unknown name", {Said(0, unable), Said(20013, "Unknown host machine name.")}, {}, {kNameNotResolved.str()}},
        {"time-out", {Said(0, "Timeout expired"), Said(0, unable)}, {}, {kNoAnswer.str()}},
        {"wrong password", {Said(18456, "Login failed for user 'sa'.", 1), Said(0, unable)}, {}, {kLoginFailed.str()}},
        {"wrong password, state 8", {Said(18456, "Login failed for user 'sa'.", 8)}, {},
         {kLoginFailed.str(), LoginFailedState(8, kStateWrongPassword.view())}},
        {"Windows logins only, state 58", {Said(18456, "Login failed for user 'sa'.", 58)}, {},
         {kLoginFailed.str(), LoginFailedState(58, kStateWindowsOnly.view())}},
        {"disabled", {Said(18470, "... The account is disabled.")}, {}, {kLoginDisabled.str()}},
        {"expired", {Said(18487)}, {}, {kPasswordExpired.str()}},
        {"must change", {Said(18488)}, {}, {kPasswordMustChange.str()}},
        {"database, then 18456", {Said(4060), Said(18456, "Login failed for user 'sa'.", 1)}, {}, {kLoginDatabase.str()}},
        {"closed at the login", {Said(0, unable), Said(20017), Said(20002)}, {}, {kClosedAtLogin.str()}},
        {"strict", {Said(0, unable), Said(20017), Said(20002), Said(kStrictEncryptionFinding)}, {},
         {kStrictEncryption.str()}},
        {"TLS failed, the certificate checked", {Said(0, unable), Said(20002)}, {true, false}, {kCertificateRefused.str()}},
        {"TLS failed, encryption required", {Said(0, unable), Said(20002)}, {false, true}, {kServerCannotEncrypt.str()}},
        {"TLS failed, neither", {Said(0, unable), Said(20002)}, {}, {kClosedAtLogin.str()}},
        {"a statement's error", {Said(208, "Invalid object name 'x'.")}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExplainConnectionFailure(c.messages, c.attempt), c.explained);
    }
}

}  // namespace
}  // namespace quenlor

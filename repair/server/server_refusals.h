#pragma once

// The refusals of the server that the repair meets, each explained by its cause and remedy.

#include "platform/query.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor {

// The operating-system error inside a message such as 5120 ("Operating system error 5: ...") or 5123
// ("... operating system error 5(Access is denied.) ..."); none when the text holds none.
std::optional<int> OperatingSystemErrorIn(std::string_view text);

// The file a 5120 ("Unable to open the physical file ...") names; none for any other message.
std::optional<std::string> FileNamedIn(const ServerMessage& message);

// The cause and the remedy of a message, in one sentence; none for a message the table does not know.
std::optional<std::string> ExplainServerMessage(const ServerMessage& message);

// Whether the message names a cause that no repair gets past until the administrator removes it: the
// server cannot open or write the file, or the database is encrypted without its certificate,
// mirrored, in an availability group, or has a memory-optimized filegroup.
bool BlocksEveryRepair(const ServerMessage& message);
// The same, for an explanation as ExplainServerMessage gives it.
bool IsBlockingCause(std::string_view explanation);

// The explanations to show: where a cause that stops every repair is among them, the database
// "not cleanly shut down" is only the follow-up of that cause (945 follows any file the server
// could not open), and goes.
std::vector<std::string> WithoutFollowUps(std::vector<std::string> explanations);

// The explanations of the messages, each once, in the order they first appear.
std::vector<std::string> ExplainServerMessages(const std::vector<ServerMessage>& messages);

// Why a connection or a login failed, from every message the driver gave for it, in the tool's words:
// nothing listening, a name that does not resolve, no answer in time, each refusal of the login, the
// connection closed during the login, strict encryption required. Empty when none is recognised.
// A failure of the TLS step alone (FreeTDS's "Adaptive Server connection failed" without an end of the
// connection before it) is the certificate's check that failed when it was checked, the server's lack
// of encryption when encryption was required.
struct ConnectionAttempt {
    bool certificateChecked = false;
    bool encryptionRequired = false;
};
std::vector<std::string> ExplainConnectionFailure(const std::vector<ServerMessage>& messages,
                                                  const ConnectionAttempt& attempt = {});

}  // namespace quenlor

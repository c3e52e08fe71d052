#pragma once

// What a repair run takes from the front that starts it (a RunRequest) and what it needs of that
// front while it runs (RunFront): a window, or a terminal. The run never sees a control.

#include "platform/text/secret_wipe.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// How a run ended, for a front that turns it into an exit status: the final checks proved the
// database in service (repaired or attached); the run touched files or the server without that
// proof; or it stopped before anything was touched.
enum class RunOutcome { Proven, Unproven, Untouched };

// The questions a run may ask; each is a yes or no, no by default.
enum class Question {
    PutFilesBack,
    UpgradeFile,
    UnrecognisedHeader,
    ContinueInPlace,
    FinishCutShortRun,
    UndoCutShortRun,
};

// What the run does with its plan (what it will move, copy and send) before anything is touched.
enum class PlanReview {
    NotShown,   // the press of the button that started the run is the user's yes
    Confirmed,  // shown, and taken without asking (answered in advance)
    Asked,      // shown, and the run goes on only on the user's yes
    ShownOnly,  // shown, and the run ends there with nothing touched (a dry run)
};

// One run as the front asks for it, captured when the user starts it.
struct RunRequest {
    std::string dataFilePath;
    std::string databaseName;
    std::string serverName;
    std::string login;
    SecretText password;
    bool safetyCopy = true;  // the user's wish; a file the server would upgrade makes it compulsory
    // For a front that reviews the run (ReviewFront): what it does with the plan, and the questions
    // answered yes before the run (a command line's options). A run without such a front shows no
    // plan and asks every question.
    PlanReview plan = PlanReview::NotShown;
    std::vector<Question> answeredYes;
    // How long the rows of the user tables may be counted before and after the repair check, each
    // time; zero: the catalogue's counts only.
    std::chrono::seconds countBudget = std::chrono::seconds(120);
    // The connection's security: an encrypted session required (sqlcmd's -N); the server's certificate
    // trusted without a check (-C), or checked against the system's authorities or this file of them.
    // None: trusted on the server's own machine (loopback, or machineName), checked for another host.
    bool requireEncryption = false;
    std::optional<bool> trustServerCertificate = {};
    std::string certificateAuthorities = {};
    std::string machineName = {};  // this computer's name, for the default above; empty: loopback only
};

// What the front shows at the end of a run, in order.
struct EndNotice {
    enum class Kind {
        Information,  // a text to read
        Error,        // the server's or the system's error, as the error display shows it
        Stop,         // why the run stopped and where the files are, shown as written
        Result,       // the run's last text with the note on its report and the report itself
    };
    Kind kind = Kind::Information;
    std::string text;
    std::string note;     // Result: where the report was saved, or that it could not be
    std::string details;  // Result: the report
    bool reportSaved = true;
    std::string cost = {};                    // Result: what the repair check cost, in one line; empty: not known
    std::vector<std::string> costTable = {};  // Result: that per table, a line each, its heading first
    std::string checks = {};  // Result: what the repair checks found, fixed and left, in one sentence; empty: none ran
};

struct RunEnd {
    RunOutcome outcome = RunOutcome::Untouched;
    std::vector<EndNotice> notices;
    bool planShownOnly = false;  // the plan was shown and, as asked, nothing else done
    // A copy of the data file made before the repair, whose tables can still be read out without a
    // server, when the checks met a cause no repair gets past; empty otherwise.
    std::string readOutFrom = {};
};

// A data file the user chose, with what the choice derives from its path.
struct DataFileChoice {
    std::string path;
    std::string proposedName;  // the database name proposed for it
    std::string fileLine;      // what the file's first pages say it is; empty when it is not there
};

// The text of the status line for the time since it was set.
using StatusText = std::function<std::string(std::chrono::seconds elapsed)>;

// What a run needs from its front. The run calls every method on its own thread but `stop`,
// which the front may call from any thread (see OfferStop).
class RunFront {
public:
    virtual ~RunFront() = default;

    // A data file was chosen: the front shows its path, the proposed name and the line about it.
    virtual void FileChosen(const DataFileChoice& choice) = 0;
    // The run has begun: the front takes no other run until RunEnded.
    virtual void RunStarted() = 0;
    // A question the request did not answer: true for the user's yes.
    virtual bool Ask(Question about, const std::string& text) = 0;
    // The step the run is in, refreshed while the run waits for the server or the file system.
    virtual void ShowStatus(StatusText text) = 0;
    // The safety copy's progress as a percentage; no value ends it.
    virtual void ShowProgress(std::optional<int> percent) = 0;
    // Something to read while the run goes on.
    virtual void Tell(const std::string& text) = 0;
    // While required, the safety copy is made whatever the request said (a file the server would
    // upgrade); released when the run no longer needs it.
    virtual void RequireSafetyCopy(bool required) = 0;
    // The repair check running now may be stopped: the front asks the question when the user
    // wants to stop it and, on yes, calls stop. stop sets an atomic flag and cancels the running
    // statement; it may be called from any thread, any number of times, until WithdrawStop.
    virtual void OfferStop(const std::string& question, std::function<void()> stop) = 0;
    virtual void WithdrawStop() = 0;
    // The run is over (RunStarted may not have come): the status line goes, and the notices are shown.
    virtual void RunEnded(const RunEnd& end) = 0;
};

// A front that reviews a run before anything is touched (a command line): it is shown the plan or
// asked to confirm it as the request says, and says which questions the request answered yes in
// advance. A front that is not one (a window) takes the click that starts the run as the user's yes.
class ReviewFront : public RunFront {
public:
    // A question the request answered yes in advance, for the front to say which answer was taken.
    virtual void TakeAnswer(Question about, const std::string& text) = 0;
    // The plan, when the request asks for it to be confirmed: true goes on.
    virtual bool ConfirmPlan(const std::string& plan) = 0;
    // The plan, when the request confirmed it in advance or asked only to see it.
    virtual void ShowPlan(const std::string& plan) = 0;
};

}  // namespace quenlor

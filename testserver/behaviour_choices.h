#pragma once

namespace quenlor::testserver {

// Where the public documentation leaves the real server's behaviour open, the stand-in plays each
// documented alternative on request; every one is off by default (see the README's "Alternatives").
struct BehaviourChoices {
    // 2000 generation: a raw write of sysdatabases.status takes effect only when the server starts
    // again (ALTER DATABASE ... SET ONLINE goes by the status read at the last start instead).
    bool statusNeedsRestart = false;
    // A batch that writes a system table while 'allow updates' is not installed is refused whole when
    // it is compiled, instead of when the statement runs.
    bool catalogCheckAtCompile = false;
    // A failed ALTER DATABASE ... SET ONLINE ends its batch.
    bool onlineFailureEndsBatch = false;
    // The model database's size in MB: CREATE DATABASE with a smaller primary file fails with 1803.
    // 0: no minimum.
    int modelSizeMb = 0;
    // DBCC CHECKPRIMARYFILE, which is undocumented, is unknown to the server, as an older one might
    // be: an unknown DBCC command (2526), which stops the whole batch when it is compiled.
    bool refuseCheckPrimaryFile = false;
    // When a real primary comes back under a registration, its own recorded paths must be the
    // catalogue's too (by default only the file ids are compared: the catalogue's paths prevail).
    bool layoutChecksPaths = false;
};

}  // namespace quenlor::testserver

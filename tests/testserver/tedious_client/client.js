// Drives the stand-in server with tedious, a TDS client that shares no code with FreeTDS, and prints
// what it saw as one JSON object per line: the login, a batch whose middle statement fails, rows,
// procedure calls, a request cancelled before it was sent, a running statement cancelled when the
// request times out, and a statement after that on the same connection.
//
// Environment: QUENLOR_TDS_PORT, QUENLOR_TDS_LOGIN, QUENLOR_TDS_PASSWORD, QUENLOR_TDS_VERSION (tedious's
// name of the level asked for: 7_1, 7_2, 7_3_A, 7_3_B, 7_4), QUENLOR_TDS_SLOW_STATEMENT (a statement the
// server delays long enough for the client to cancel it).
'use strict';

const { Connection, Request } = require('tedious');

function report(object) {
  process.stdout.write(JSON.stringify(object) + '\n');
}

const messages = [];

function collectMessage(kind) {
  return (token) => {
    messages.push({
      kind,
      number: token.number,
      state: token.state,
      class: token.class,
      message: token.message,
      serverName: token.serverName,
      procName: token.procName,
      lineNumber: token.lineNumber,
    });
  };
}

// Runs one batch; resolves with its rows, messages, return statuses and completion, never rejects.
// options.timeout: the request's time-out in milliseconds; options.cancelAtOnce: cancel the request
// as soon as it is handed to the connection, before it is sent.
function run(connection, sql, options = {}) {
  return new Promise((resolve) => {
    messages.length = 0;
    const rows = [];
    const returnStatuses = [];
    const done = [];
    const started = Date.now();
    const request = new Request(sql, (error, rowCount) => {
      resolve({
        error: error ? { code: error.code, message: error.message, number: error.number } : null,
        rowCount,
        rows,
        messages: messages.splice(0),
        returnStatuses,
        done,
        milliseconds: Date.now() - started,
      });
    });
    request.on('row', (columns) => rows.push(columns.map((column) => column.value)));
    request.on('done', (rowCount, more) => done.push({ token: 'done', rowCount, more }));
    request.on('doneInProc', (rowCount, more) => done.push({ token: 'doneInProc', rowCount, more }));
    request.on('doneProc', (rowCount, more, returnStatus) => {
      done.push({ token: 'doneProc', rowCount, more });
      returnStatuses.push(returnStatus);
    });
    if (options.timeout) request.setTimeout(options.timeout);
    connection.execSqlBatch(request);
    if (options.cancelAtOnce) connection.cancel();
  });
}

async function main() {
  const environment = {};
  const connection = new Connection({
    server: '127.0.0.1',
    authentication: {
      type: 'default',
      options: { userName: process.env.QUENLOR_TDS_LOGIN, password: process.env.QUENLOR_TDS_PASSWORD },
    },
    options: {
      port: Number(process.env.QUENLOR_TDS_PORT),
      tdsVersion: process.env.QUENLOR_TDS_VERSION,
      encrypt: false,
      connectTimeout: 30000,
      requestTimeout: 0,
      cancelTimeout: 5000,
    },
  });
  connection.on('errorMessage', collectMessage('error'));
  connection.on('infoMessage', collectMessage('info'));
  connection.on('databaseChange', (name) => { environment.database = name; });
  connection.on('languageChange', (name) => { environment.language = name; });

  const loginError = await new Promise((resolve) => {
    connection.on('connect', resolve);
    connection.connect();
  });
  if (loginError) {
    report({ step: 'login', error: { code: loginError.code, message: loginError.message }, messages });
    return 1;
  }
  report({ step: 'login', tdsVersion: connection.config.options.tdsVersion, ...environment });

  report({ step: 'batch', ...await run(connection,
    "SELECT N'first'\nUSE [no such database]\nSELECT N'third'") });
  report({ step: 'rows', ...await run(connection, 'SELECT name, status FROM master..sysdatabases') });
  report({ step: 'procedure', ...await run(connection, "sp_configure 'allow updates', 0") });
  report({ step: 'failingProcedure', ...await run(connection,
    "SELECT N'before'\nEXEC sp_dboption 'no such database', 'single user', 'true'") });
  report({ step: 'cancelBeforeSending', ...await run(connection, "SELECT N'never sent'", { cancelAtOnce: true }) });
  report({ step: 'timeout', ...await run(connection,
    "SELECT N'before the slow one'\n" + process.env.QUENLOR_TDS_SLOW_STATEMENT,
    { timeout: 1000 }) });
  report({ step: 'afterCancel', ...await run(connection, "SELECT N'after the cancel'") });

  await new Promise((resolve) => {
    connection.on('end', resolve);
    connection.close();
  });
  report({ step: 'end' });
  return 0;
}

main().then((code) => { process.exitCode = code; }, (error) => {
  report({ step: 'failure', message: String(error && error.stack || error) });
  process.exitCode = 1;
});

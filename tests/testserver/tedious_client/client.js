// Drives the stand-in server with tedious, a TDS client that shares no code with FreeTDS: it logs in,
// runs the steps it is given one after the other on the same connection, and prints what it saw as one
// JSON object per line (the login, each step by its name, the end).
//
// Environment: QUENLOR_TDS_PORT, QUENLOR_TDS_LOGIN, QUENLOR_TDS_PASSWORD, QUENLOR_TDS_VERSION (tedious's
// name of the level asked for: 7_1, 7_2, 7_3_A, 7_3_B, 7_4), QUENLOR_TDS_STEPS: a JSON array of steps
// {"step": NAME, "sql": BATCH, "timeout": MS, "cancel": "atOnce" | "whenSent"}. A time-out cancels the
// batch when it runs out; "atOnce" cancels it as soon as it is handed to the connection, before it is
// sent; "whenSent" cancels it once it has been written whole, while the server runs it.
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

// A request's error as its code, text and number; several errors of one request come as one error
// that holds each, and are given by the first.
function describeError(error) {
  const errors = error.errors ?? [error];
  return {
    code: errors[0].code,
    message: errors.map((each) => each.message).join('\n'),
    number: errors[0].number,
    count: errors.length,
  };
}

// Called with the text of each request payload once it has been written whole.
let onPayloadWritten = () => {};

// Runs one batch; resolves with its rows, column types, messages, return statuses and completion,
// never rejects.
function run(connection, step) {
  return new Promise((resolve) => {
    messages.length = 0;
    const rows = [];
    const columnTypes = [];
    const returnStatuses = [];
    const done = [];
    const started = Date.now();
    const request = new Request(step.sql, (error, rowCount) => {
      onPayloadWritten = () => {};
      resolve({
        error: error ? describeError(error) : null,
        rowCount,
        rows,
        columnTypes,
        messages: messages.splice(0),
        returnStatuses,
        done,
        milliseconds: Date.now() - started,
      });
    });
    request.on('columnMetadata', (columns) => columnTypes.push(columns.map((column) => column.type.name)));
    request.on('row', (columns) => rows.push(columns.map((column) => column.value)));
    request.on('done', (rowCount, more) => done.push({ token: 'done', rowCount, more }));
    request.on('doneInProc', (rowCount, more) => done.push({ token: 'doneInProc', rowCount, more }));
    request.on('doneProc', (rowCount, more, returnStatus) => {
      done.push({ token: 'doneProc', rowCount, more });
      returnStatuses.push(returnStatus);
    });
    if (step.timeout) request.setTimeout(step.timeout);
    if (step.cancel === 'whenSent') {
      onPayloadWritten = (text) => {
        if (text.includes(step.sql)) connection.cancel();
      };
    }
    connection.execSqlBatch(request);
    if (step.cancel === 'atOnce') connection.cancel();
  });
}

async function main() {
  const steps = JSON.parse(process.env.QUENLOR_TDS_STEPS || '[]');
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
      debug: { payload: true },
    },
  });
  connection.on('debug', (text) => onPayloadWritten(text));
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
  const collation = connection.databaseCollation;
  report({
    step: 'login',
    tdsVersion: connection.config.options.tdsVersion,
    ...environment,
    collation: collation ? { lcid: collation.lcid, codepage: collation.codepage } : null,
    messages: messages.splice(0),
  });

  for (const step of steps) {
    report({ step: step.step, ...await run(connection, step) });
  }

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

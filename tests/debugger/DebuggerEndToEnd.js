// A real DAP client (the one VS Code's own adapters are tested with) drives
// velkdebug, which starts VelkBox on the test game: breakpoints in a required
// module, locals, a table's fields, an engine object's properties, an
// expression, stepping in, out and over, Print output, a stop on a script
// error, and the game ending normally.
//
// node DebuggerEndToEnd.js <velkdebug> <game folder> <work folder> <node_modules folder> <velkpack>
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const [velkdebug, gameSource, work, modules, velkpack] = process.argv.slice(2);
let DebugClient;
try {
    ({ DebugClient } = require(path.join(modules, '@vscode/debugadapter-testsupport')));
} catch (error) {
    console.log('SKIP: @vscode/debugadapter-testsupport is not installed (npm registry unreachable?)');
    process.exit(77);
}

function copyGame(name) {
    const game = path.join(work, name);
    fs.rmSync(game, { recursive: true, force: true });
    fs.mkdirSync(game, { recursive: true });
    for (const file of fs.readdirSync(gameSource))
        fs.copyFileSync(path.join(gameSource, file), path.join(game, file));
    const home = path.join(work, name + '-home');
    fs.mkdirSync(home, { recursive: true, mode: 0o700 });
    return { game, env: { XDG_RUNTIME_DIR: home, XDG_DATA_HOME: home } };
}

async function startClient() {
    const client = new DebugClient(velkdebug, '--stdio', 'velkbox', {}, !!process.env.DEBUGGER_TEST_STDERR);
    client.defaultTimeout = 15000;
    await client.start();
    // Every output event's text, in order.
    client.output = '';
    client.on('output', event => { client.output += event.body.output; });
    return client;
}

async function waitForOutput(client, text) {
    const end = Date.now() + client.defaultTimeout;
    while (!client.output.includes(text)) {
        if (Date.now() > end)
            throw new Error(`no output "${text}"; got "${client.output}"`);
        await new Promise(resolve => setTimeout(resolve, 20));
    }
}

async function variablesOf(client, reference) {
    const response = await client.variablesRequest({ variablesReference: reference });
    const byName = {};
    for (const variable of response.body.variables)
        byName[variable.name] = variable;
    return byName;
}

async function topFrame(client) {
    const trace = await client.stackTraceRequest({ threadId: 1 });
    return trace.body.stackFrames.find(frame => frame.source);
}

async function expectStop(client, reason, line) {
    const event = await client.waitForEvent('stopped');
    assert.strictEqual(event.body.reason, reason);
    const frame = await topFrame(client);
    if (line !== undefined)
        assert.strictEqual(frame.line, line, `stopped at ${frame.line}, not ${line}`);
    return frame;
}

async function breakpointsAndStepping() {
    const { game, env } = copyGame('stepping');
    const module = path.join(game, 'Module.lua');
    const client = await startClient();
    try {
        await client.hitBreakpoint({ game, env, port: 0 }, { path: module, line: 12 });
        await waitForOutput(client, 'hello from the game\n');
        assert.ok(!client.output.includes('total'), 'the game stands still at the breakpoint');

        let frame = await topFrame(client);
        assert.strictEqual(frame.source.path, module);
        const scopes = await client.scopesRequest({ frameId: frame.id });
        const locals = await variablesOf(client, scopes.body.scopes[0].variablesReference);
        assert.strictEqual(locals.n.value, '3');

        const point = await variablesOf(client, locals.point.variablesReference);
        assert.strictEqual(point.x.value, '10');
        assert.strictEqual(point.name.value, '"spot"');

        assert.strictEqual(locals.image.type, 'Velk::Image');
        const image = await variablesOf(client, locals.image.variablesReference);
        assert.ok(image.Name, 'the image shows its class description\'s properties');
        assert.match(image.Name.value, /marker/);

        const sum = await client.evaluateRequest({ expression: 'point.x + n * 100', frameId: frame.id });
        assert.strictEqual(sum.body.result, '310');
        const failed = await client.evaluateRequest({ expression: 'nosuch.field', frameId: frame.id })
            .then(() => null, error => error);
        assert.ok(failed, 'an expression that fails is an error response');

        await Promise.all([client.stepInRequest({ threadId: 1 }), expectStop(client, 'step', 4)]);
        frame = await topFrame(client);
        assert.strictEqual(frame.name, 'Double');
        await Promise.all([client.stepOutRequest({ threadId: 1 }), expectStop(client, 'step', 13)]);
        await Promise.all([client.nextRequest({ threadId: 1 }), expectStop(client, 'step', 14)]);

        const ended = Promise.all([client.waitForEvent('terminated'), client.waitForEvent('exited')]);
        await client.continueRequest({ threadId: 1 });
        await waitForOutput(client, 'total 16\n');
        // The profiler reports to the editor while it is connected.
        await waitForOutput(client, 'Own Time');
        assert.match(client.output, /Busy Main\.lua/);
        assert.strictEqual((await ended)[1].body.exitCode, 0);
    } finally {
        await client.stop();
    }
}

async function conditionalBreakpoint() {
    const { game, env } = copyGame('condition');
    const module = path.join(game, 'Module.lua');
    const client = await startClient();
    try {
        // A condition that is false never stops; the hit count picks the
        // first hit of the one that is true.
        client.waitForEvent('initialized').then(() => client.setBreakpointsRequest({
            source: { path: module },
            breakpoints: [{ line: 4, condition: 'n == 99' }, { line: 13, condition: 'result == 6', hitCondition: '1' }],
        })).then(() => client.configurationDoneRequest());
        await client.launch({ game, env, port: 0 });
        const frame = await expectStop(client, 'breakpoint', 13);
        const evaluated = await client.evaluateRequest({ expression: 'result', frameId: frame.id });
        assert.strictEqual(evaluated.body.result, '6');
        // Assignments in an expression reach the frame's locals.
        await client.evaluateRequest({ expression: 'result = 100', frameId: frame.id });
        const terminated = client.waitForEvent('terminated');
        await client.continueRequest({ threadId: 1 });
        await waitForOutput(client, 'total 110\n');
        await terminated;
    } finally {
        await client.stop();
    }
}

async function stopOnScriptError() {
    const { game, env } = copyGame('error');
    env.DEBUGGER_TEST_FAIL = '1';
    const client = await startClient();
    try {
        client.waitForEvent('initialized')
            .then(() => client.setExceptionBreakpointsRequest({ filters: ['uncaught'] }))
            .then(() => client.configurationDoneRequest());
        await client.launch({ game, env, port: 0 });
        const event = await client.waitForEvent('stopped');
        assert.strictEqual(event.body.reason, 'exception');
        assert.match(event.body.text, /the bridge is out/);
        const frame = await topFrame(client);
        assert.strictEqual(frame.line, 20);
        const scopes = await client.scopesRequest({ frameId: frame.id });
        const locals = await variablesOf(client, scopes.body.scopes[0].variablesReference);
        assert.strictEqual(locals.reason.value, '"the bridge is out"');
        // Going on, the engine reports the error as always.
        const exited = client.waitForEvent('exited');
        await client.continueRequest({ threadId: 1 });
        assert.strictEqual((await exited).body.exitCode, 1);
    } finally {
        await client.stop();
    }
}

async function breakpointInCoroutine() {
    const { game, env } = copyGame('coroutine');
    const module = path.join(game, 'Module.lua');
    const client = await startClient();
    try {
        await client.hitBreakpoint({ game, env, port: 0 }, { path: module, line: 25 });
        // The coroutine's frames, then those of the thread that resumed it.
        const trace = await client.stackTraceRequest({ threadId: 1 });
        const frames = trace.body.stackFrames.filter(frame => frame.source);
        assert.deepStrictEqual(frames.map(frame => [path.basename(frame.source.path), frame.line]),
            [['Module.lua', 25], ['Module.lua', 28], ['Main.lua', 8]]);
        const scopes = await client.scopesRequest({ frameId: frames[0].id });
        const locals = await variablesOf(client, scopes.body.scopes[0].variablesReference);
        assert.strictEqual(locals.start.value, '41');
        await Promise.all([client.nextRequest({ threadId: 1 }), expectStop(client, 'step', 26)]);
        const terminated = client.waitForEvent('terminated');
        await client.continueRequest({ threadId: 1 });
        await waitForOutput(client, 'from the coroutine 42\n');
        await terminated;
    } finally {
        await client.stop();
    }
}

async function packedSource() {
    // The module lives only in contents.dat: the editor gets its text from
    // the game.
    const { game, env } = copyGame('packed');
    const packed = path.join(work, 'packed-contents');
    fs.rmSync(packed, { recursive: true, force: true });
    fs.mkdirSync(packed);
    fs.renameSync(path.join(game, 'Module.lua'), path.join(packed, 'Module.lua'));
    require('child_process').execFileSync(velkpack, ['create', path.join(game, 'contents.dat'), packed]);
    env.DEBUGGER_TEST_FAIL = '1';
    const client = await startClient();
    try {
        client.waitForEvent('initialized')
            .then(() => client.setExceptionBreakpointsRequest({ filters: ['uncaught'] }))
            .then(() => client.configurationDoneRequest());
        await client.launch({ game, env, port: 0 });
        await client.waitForEvent('stopped');
        const trace = await client.stackTraceRequest({ threadId: 1 });
        const frame = trace.body.stackFrames.find(frame => frame.source);
        assert.strictEqual(frame.source.name, 'Module.lua');
        assert.ok(!frame.source.path, 'a packed script has no file on disk');
        const source = await client.sourceRequest({ source: frame.source, sourceReference: frame.source.sourceReference });
        assert.strictEqual(source.body.content, fs.readFileSync(path.join(gameSource, 'Module.lua'), 'utf8'));
        const exited = client.waitForEvent('exited');
        await client.continueRequest({ threadId: 1 });
        assert.strictEqual((await exited).body.exitCode, 1);
    } finally {
        await client.stop();
    }
}

async function pauseARunningScript() {
    const { game, env } = copyGame('pause');
    env.DEBUGGER_TEST_SPIN = '1';
    const client = await startClient();
    try {
        client.waitForEvent('initialized').then(() => client.configurationDoneRequest());
        await client.launch({ game, env, port: 0 });
        await waitForOutput(client, 'total 16\n');
        await Promise.all([client.pauseRequest({ threadId: 1 }), expectStop(client, 'pause')]);
        const frame = await topFrame(client);
        assert.strictEqual(path.basename(frame.source.path), 'Main.lua');
        // A global set from the paused frame ends the loop.
        await client.evaluateRequest({ expression: 'spinning = false', frameId: frame.id });
        const exited = client.waitForEvent('exited');
        await client.continueRequest({ threadId: 1 });
        assert.strictEqual((await exited).body.exitCode, 0);
    } finally {
        await client.stop();
    }
}

async function disconnectWhileStopped() {
    const { game, env } = copyGame('disconnect');
    const client = await startClient();
    try {
        await client.hitBreakpoint({ game, env, port: 0 }, { path: path.join(game, 'Module.lua'), line: 4 });
        const exited = client.waitForEvent('exited');
        await client.disconnectRequest({});
        // The game goes on by itself and ends normally.
        assert.strictEqual((await exited).body.exitCode, 0);
    } finally {
        // Disconnected, the adapter has ended: nothing would answer stop().
        client.stopAdapter();
    }
}

let finished = false;
// A promise nobody can settle any more ends Node quietly: that is a failure.
process.on('beforeExit', () => {
    if (!finished) {
        console.error('the test stopped waiting for something that never came');
        process.exit(1);
    }
});

(async () => {
    const only = process.env.DEBUGGER_TEST_ONLY;
    for (const test of [breakpointsAndStepping, conditionalBreakpoint, stopOnScriptError, breakpointInCoroutine, packedSource, pauseARunningScript, disconnectWhileStopped]) {
        if (only && test.name !== only)
            continue;
        await test();
        console.log(`ok ${test.name}`);
    }
    finished = true;
})().catch(error => {
    console.error(error);
    process.exit(1);
});

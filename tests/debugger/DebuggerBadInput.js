// The runner's debugger against a peer that misbehaves: this script plays
// the adapter's part (or a stranger's) over a real socket and checks that
// every malformed message gets an error response or a closed connection,
// and that the game always runs to its normal end.
//
// node DebuggerBadInput.js <VelkBox> <game folder> <work folder>
const assert = require('assert');
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const path = require('path');

const [velkbox, game, work] = process.argv.slice(2);

function frame(body) {
    return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

// Starts the game against a server of our own; `serve` gets the socket once
// the handshake is done (answer: 'right', 'wrong' or 'none') and the
// messages the game sends.
function runGame(name, { token = true, answer = 'right' }, serve) {
    return new Promise((resolve, reject) => {
        const home = path.join(work, name);
        fs.mkdirSync(home, { recursive: true, mode: 0o700 });
        const secret = crypto.randomBytes(32).toString('hex');
        const messages = [];
        let connected = false;
        const server = net.createServer(socket => {
            connected = true;
            let buffer = Buffer.alloc(0);
            let greeted = false;
            socket.on('data', data => {
                buffer = Buffer.concat([buffer, data]);
                if (!greeted) {
                    const end = buffer.indexOf('\n');
                    if (end < 0) return;
                    assert.strictEqual(buffer.subarray(0, end).toString(), 'VELKDEBUG 1 ' + secret.slice(0, 32));
                    buffer = buffer.subarray(end + 1);
                    greeted = true;
                    if (answer === 'right') socket.write('VELKDEBUG 1 ' + secret.slice(32) + '\n');
                    if (answer === 'wrong') socket.write('VELKDEBUG 1 ' + '0'.repeat(32) + '\n');
                    serve(socket, messages);
                }
                for (;;) {
                    const header = buffer.indexOf('\r\n\r\n');
                    if (header < 0) break;
                    const length = Number(/Content-Length: (\d+)/.exec(buffer.subarray(0, header).toString())[1]);
                    if (buffer.length < header + 4 + length) break;
                    messages.push(JSON.parse(buffer.subarray(header + 4, header + 4 + length).toString()));
                    buffer = buffer.subarray(header + 4 + length);
                    socket.emit('message', messages[messages.length - 1]);
                }
            });
            socket.on('error', () => {});
        });
        server.listen(0, '127.0.0.1', () => {
            const env = Object.assign({}, process.env, {
                XDG_RUNTIME_DIR: home, XDG_DATA_HOME: home,
                VELKBOX_DEBUG_PORT: String(server.address().port),
            });
            if (token) env.VELKBOX_DEBUG_TOKEN = secret;
            const game_ = childProcess.spawn(velkbox, [game], { env, stdio: ['ignore', 'pipe', 'pipe'] });
            let output = '';
            game_.stdout.on('data', data => { output += data; });
            game_.stderr.on('data', data => { output += data; });
            const timer = setTimeout(() => {
                game_.kill('SIGKILL');
                reject(new Error(`${name}: the game hung\n${output}`));
            }, 40000);
            game_.on('exit', code => {
                clearTimeout(timer);
                server.close();
                resolve({ code, output, messages, connected });
            });
        });
    });
}

// Sends the requests and, after each one's answer, the next; then lets the
// game go on.
function requestsThenGo(bodies) {
    return (socket, messages) => {
        let next = 0;
        const sendNext = () => {
            if (next < bodies.length) socket.write(frame(bodies[next++]));
            else socket.write(frame(JSON.stringify({ seq: 99, type: 'request', command: 'configurationDone' })));
        };
        socket.on('message', message => { if (message.type === 'response') sendNext(); });
        sendNext();
    };
}

function rawThenNothing(bytes, close) {
    return socket => { socket.write(bytes); if (close) socket.end(); };
}

const errorCases = [
    ['invalid JSON', '{"seq": 1, "type": "request", "command": '],
    ['not an object', '[1, 2, 3]'],
    ['not a request', '{"seq": 2, "type": "event", "event": "stopped"}'],
    ['seq of the wrong kind', '{"seq": "two", "type": "request", "command": "threads"}'],
    ['unknown command', '{"seq": 3, "type": "request", "command": "launchTheMissiles"}'],
    ['arguments of the wrong kind', '{"seq": 4, "type": "request", "command": "setBreakpoints", "arguments": {"source": 5}}'],
    ['missing arguments', '{"seq": 5, "type": "request", "command": "scopes"}'],
    ['running-only request', '{"seq": 6, "type": "request", "command": "stackTrace", "arguments": {"threadId": 1}}'],
    ['unknown variables', '{"seq": 7, "type": "request", "command": "source", "arguments": {"sourceReference": 12345}}'],
];

const closingCases = [
    ['length that is not a number', 'Content-Length: twelve\r\n\r\n{}'],
    ['no length', 'Content-Type: json\r\n\r\n{}'],
    ['huge length', 'Content-Length: 99999999999999999999\r\n\r\n{'],
    ['body over the limit', 'Content-Length: 67108864\r\n\r\n{"seq": 1'],
    ['endless header', 'X'.repeat(5000)],
];

(async () => {
    let failures = 0;
    const check = (name, test) => { try { test(); console.log(`ok ${name}`); } catch (error) { failures++; console.log(`FAIL ${name}: ${error.message}`); } };

    for (const [name, body] of errorCases) {
        const result = await runGame(name.replace(/ /g, '_'), {}, requestsThenGo([body]));
        check(name, () => {
            assert.strictEqual(result.code, 0, result.output);
            const answer = result.messages.find(m => m.type === 'response');
            assert.ok(answer && answer.success === false, JSON.stringify(result.messages));
            assert.match(result.output, /game over/);
        });
    }
    for (const [name, bytes] of closingCases) {
        const result = await runGame(name.replace(/ /g, '_'), {}, rawThenNothing(bytes, false));
        check(name, () => {
            assert.strictEqual(result.code, 0, result.output);
            assert.match(result.output, /the connection is closed/);
            assert.match(result.output, /game over/);
        });
    }
    {
        const result = await runGame('cut_off', {}, rawThenNothing('Content-Length: 100\r\n\r\n{"seq"', true));
        check('message cut off by a closed connection', () => {
            assert.strictEqual(result.code, 0, result.output);
            assert.match(result.output, /game over/);
        });
    }
    for (const answer of ['wrong', 'none']) {
        const result = await runGame('stranger_' + answer, { answer }, socket => {
            socket.write(frame(JSON.stringify({ seq: 1, type: 'request', command: 'threads' })));
        });
        check(`a server with the ${answer} answer is served nothing`, () => {
            assert.strictEqual(result.code, 0, result.output);
            assert.deepStrictEqual(result.messages, []);
            assert.match(result.output, /did not answer the token/);
        });
    }
    {
        const result = await runGame('no_token', { token: false }, () => {});
        check('a plain start never connects', () => {
            assert.strictEqual(result.code, 0, result.output);
            assert.strictEqual(result.connected, false);
        });
    }
    process.exit(failures ? 1 : 0);
})();

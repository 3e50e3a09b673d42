// Debian's Chromium started as the browser tests start it, but with a DevTools port, so that
// Playwright, Lighthouse and our own small protocol client can all reach the same browser.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import { chromium } from 'playwright-core';
import WebSocket from 'ws';

export const chromiumPath = '/usr/bin/chromium';

export function chromiumFlags(userDataDir) {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${userDataDir}`,
    ...(root ? ['--no-sandbox'] : []),
  ];
}

// Resolves to { wsEndpoint, port, stop } once Chromium says where DevTools listens.
export async function startChromium() {
  if (!fs.existsSync(chromiumPath)) throw new Error(`no ${chromiumPath} (apt-get install chromium)`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quilbo-bench-chromium-'));
  const child = spawn(chromiumPath, [...chromiumFlags(profile), '--remote-debugging-port=0', 'about:blank'], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const ended = new Promise((done) => child.once('exit', done));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await ended;
    }
    // Its helpers may still be writing the profile for a moment after it ended.
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  process.on('exit', () => child.kill('SIGKILL'));
  const lines = readline.createInterface({ input: child.stderr });
  let said = '';
  const wsEndpoint = await new Promise((done, failed) => {
    const timer = setTimeout(() => failed(new Error(`Chromium gave no DevTools address in 30 s:\n${said}`)), 30000);
    lines.on('line', (line) => {
      said += `${line}\n`;
      const m = /^DevTools listening on (ws:\/\/\S+)/.exec(line);
      if (m) {
        clearTimeout(timer);
        done(m[1]);
      }
    });
    child.once('exit', (code) => failed(new Error(`Chromium ended (${code}) before it listened:\n${said}`)));
  });
  lines.removeAllListeners('line');
  lines.on('line', () => {}); // keep draining its stderr
  return { wsEndpoint, port: Number(new URL(wsEndpoint).port), stop };
}

// Playwright on a Chromium that startChromium() started.
export function playwright(chrome) {
  return chromium.connectOverCDP(chrome.wsEndpoint);
}

// A DevTools protocol connection to the browser in flat mode: one socket, a session id per
// target. Playwright keeps its own sessions to itself, so the service worker's traffic is read here.
export class Cdp {
  static async connect(wsEndpoint) {
    const socket = new WebSocket(wsEndpoint, { perMessageDeflate: false, maxPayload: 1 << 30 });
    await new Promise((done, failed) => {
      socket.once('open', done);
      socket.once('error', failed);
    });
    return new Cdp(socket);
  }

  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    socket.on('message', (data) => this.receive(JSON.parse(data.toString())));
    socket.on('close', () => {
      for (const { failed, method } of this.pending.values()) failed(new Error(`${method}: the browser went away`));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.failed(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.done(message.result);
      return;
    }
    for (const listener of this.listeners.get(message.method) || []) listener(message.params, message.sessionId);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((done, failed) => {
      this.pending.set(id, { done, failed, method });
      this.socket.send(JSON.stringify(message));
    });
  }

  on(method, listener) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(listener);
  }

  close() {
    this.socket.close();
  }
}

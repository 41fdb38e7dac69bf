// One run of DOSBox-X (the WebAssembly build in the npm package "emulators")
// under Node, for processors DOSBox cannot emulate.
//
// Usage: node run_dosbox_x.js NODE_MODULES FOLDER CONF SECONDS
// The files of FOLDER are drive C:, CONF is the dosbox.conf. The run ends
// when C:\EXIT.TXT appears (or after SECONDS); the files of C: are then
// written back to FOLDER, and DOSBox-X's console text to FOLDER/CONSOLE.LOG.
const fs = require("fs");
const path = require("path");

const [modules, folder, confFile, seconds] = process.argv.slice(2).map((a, i) => (i < 3 ? path.resolve(a) : a));
const dist = path.join(modules, "emulators", "dist") + path.sep;
require(path.join(dist, "emulators.js"));
const emulators = globalThis.emulators;
emulators.pathPrefix = dist;

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// An error thrown inside the emulator's module would make Node print the
// line it stands on, the whole minified module, before the error itself, and
// a pipe takes that only in part before the process ends: only the error is
// written, and at once.
process.on("uncaughtException", (error) => {
  fs.writeSync(2, `${(error && error.stack) || error}\n`);
  process.exit(1);
});

(async () => {
  const files = fs.readdirSync(folder).filter((n) => fs.statSync(path.join(folder, n)).isFile());
  const init = files.map((name) => ({path: name, contents: fs.readFileSync(path.join(folder, name))}));
  init.push({dosboxConf: fs.readFileSync(confFile, "utf8"), jsdosConf: {version: "8"}});
  const console = [];
  const ci = await emulators.dosboxXNode(init);
  ci.events().onStdout((text) => console.push(text));
  const deadline = Date.now() + Number(seconds) * 1000;
  const names = async () => (await ci.fsTree()).nodes.filter((n) => n.nodes === null).map((n) => n.name);
  while (Date.now() < deadline && !(await names()).includes("EXIT.TXT")) await sleep(200);
  await sleep(200);  // the batch file closes EXIT.TXT
  for (const name of await names()) fs.writeFileSync(path.join(folder, name), await ci.fsReadFile(name));
  fs.writeFileSync(path.join(folder, "CONSOLE.LOG"), console.join(""));
  process.exit(0);
})().catch((error) => {
  fs.writeSync(2, `${(error && error.stack) || error}\n`);
  process.exit(1);
});

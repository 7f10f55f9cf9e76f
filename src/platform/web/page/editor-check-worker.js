// The editor's checker, off the page's thread: an engine of its own runs the tool's checks
// on the source it is sent and answers with the problems and the time they took. Only the
// latest source waiting is checked.
import { startEngine } from './editor-engine.js';

let engine = null;
let waiting = null;
let busy = false;

async function next() {
  if (busy || !waiting) return;
  busy = true;
  const job = waiting;
  waiting = null;
  try {
    if (!engine) engine = await startEngine({ archiveUrl: job.archiveUrl || 'ZAV.DAT' });
    const t0 = performance.now();
    const problems = engine.real ? engine.check(job.zone, job.text) : [];
    postMessage({ seq: job.seq, problems, ms: performance.now() - t0, real: engine.real });
  } catch (error) {
    postMessage({ seq: job.seq, problems: [], ms: 0, failed: String(error && error.message ? error.message : error) });
  }
  busy = false;
  next();
}

onmessage = (event) => {
  waiting = event.data;
  next();
};

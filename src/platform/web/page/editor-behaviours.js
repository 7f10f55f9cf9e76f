// The behaviours a record may take, read from the level designer's guide beside the page:
// its tables list each behaviour with the kind it drives, what its parameter means, how
// it takes part in triggers and what it does.
export async function loadBehaviours(url = 'level-design.md') {
  try {
    const response = await fetch(url);
    if (!response.ok) return [];
    return readBehaviours(await response.text());
  } catch (error) {
    return [];
  }
}

export function readBehaviours(guide) {
  const list = [];
  for (const line of guide.split('\n')) {
    const m = /^\| "([A-Z0-9]+)" \| (object|wall|region|view) \| (.*?) \| (.*?) \| (.*) \|\s*$/.exec(line);
    if (m) list.push({ name: m[1], drives: m[2], param: m[3].replace(/`/g, ''), tag: m[4], what: m[5].replace(/`/g, '') });
  }
  return list;
}

// Talk to vorlane-web: JSON in and out; a refusal becomes an Error whose
// message is the server's one line.
async function call(method, path, body, raw) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.body = raw ? body : JSON.stringify(body);
    options.headers['Content-Type'] = raw ? 'text/plain' : 'application/json';
  }
  let response;
  try {
    response = await fetch(path, options);
  } catch {
    throw new Error('the server does not answer; is vorlane-web still running?');
  }
  const text = await response.text();
  let data = null;
  try {
    data = JSON.parse(text);
  } catch {
    data = null;
  }
  if (!response.ok) {
    const error = new Error((data && data.error) || `the server answered ${response.status}`);
    error.status = response.status;
    error.retryAfter = Number(response.headers.get('Retry-After')) || 0;
    throw error;
  }
  return data ?? text;
}

export function openGame(setup) {
  return call('POST', '/api/games', setup);
}

// The state once its version is past `after`, or after `waitMs`.
export function poll(id, after, waitMs) {
  return call('GET', `/api/games/${id}?after=${after}&wait=${waitMs}`);
}

export function act(id, action, body = {}) {
  return call('POST', `/api/games/${id}/${action}`, body);
}

export function sgfText(id) {
  return call('GET', `/api/games/${id}/sgf`);
}

export function loadSgf(id, text) {
  return call('POST', `/api/games/${id}/sgf`, text, true);
}

// Reads the signed-in user's query limit from the Grok website. Runs as the body of an async
// function in the website's page; answers JSON text:
//   {bars, raw} or {error: "login" | "rate" | "http", status}.
const response = await fetch('/rest/rate-limits', {
    method: 'POST',
    credentials: 'include',
    headers: {'content-type': 'application/json'},
    body: JSON.stringify({requestKind: 'DEFAULT', modelName: 'grok-3'}),
});
const failure = responseError(response);
if (failure !== null) {
    return JSON.stringify(failure);
}

const d = await response.json();
if (d.totalQueries == null || d.remainingQueries == null) {
    return JSON.stringify({bars: [], raw: d});
}
const percent = d.totalQueries > 0 ? (1 - d.remainingQueries / d.totalQueries) * 100 : 0;
const hours = d.windowSizeSeconds != null && d.windowSizeSeconds !== 0 ?
    Math.round(d.windowSizeSeconds / 3600) :
    null;
const label = hours ? hours + '-hour limit' : 'Current limit';
const resetsAt = d.waitTimeSeconds != null && d.waitTimeSeconds !== 0 ?
    Date.now() / 1000 + d.waitTimeSeconds :
    null;
return JSON.stringify({bars: [{id: 'primary', label, percent, resetsAt}], raw: d});

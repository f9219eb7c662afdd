// Reads the signed-in user's Codex limits from the ChatGPT website. Runs as the body of an async
// function in the website's page; answers JSON text:
//   {bars, plan, raw} or {error: "login" | "rate" | "http", status}.
const session = await fetch('/api/auth/session', {credentials: 'include'});
if (session.status < 200 || session.status > 299) {
    return JSON.stringify({error: 'login'});
}
const auth = await session.json();
if (auth === null || typeof auth !== 'object' || !auth.accessToken) {
    return JSON.stringify({error: 'login'});
}

const response = await fetch('/backend-api/wham/usage', {
    credentials: 'include',
    headers: {Authorization: 'Bearer ' + auth.accessToken},
});
const failure = responseError(response);
if (failure !== null) {
    return JSON.stringify(failure);
}

const d = await response.json();
const limits = d.rate_limit ?? d.rateLimit ?? {};
const windows = [
    ['primary', 'Current session', limits.primary_window ?? limits.primaryWindow],
    ['secondary', 'This week', limits.secondary_window ?? limits.secondaryWindow],
];
const bars = [];
for (const [id, label, w] of windows) {
    if (!w) {
        continue;
    }
    const percent = w.used_percent ?? w.usedPercent;
    if (percent == null) {
        continue;
    }
    let resetsAt = w.reset_at ?? w.resetAt;
    if (resetsAt == null) {
        resetsAt = w.reset_after_seconds != null ? Date.now() / 1000 + w.reset_after_seconds : null;
    }
    bars.push({id, label, percent, resetsAt});
}
return JSON.stringify({bars, plan: d.plan_type ?? d.planType ?? '', raw: d});

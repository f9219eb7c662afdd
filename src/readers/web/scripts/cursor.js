// Reads the signed-in user's monthly limits from the Cursor website. Runs as the body of an async
// function in the website's page; answers JSON text:
//   {bars, plan, raw}, {bars} or {error: "login" | "rate" | "http", status}.

// A bot-protection page stands in for the answer: not a sign-in problem, and not worth waiting.
const challenged = (response) =>
    response.headers.get("cf-mitigated") === "challenge" ||
    ((response.headers.get("content-type") || "").includes("text/html") &&
        [403, 429, 503].includes(response.status));
const failureOf = (response) => {
    if (challenged(response)) {
        return {error: "http", status: response.status};
    }
    if (response.status === 401 || response.status === 403) {
        return {error: "login"};
    }
    if (response.status === 429) {
        return {error: "rate"};
    }
    return null;
};
const isNumber = (value) => typeof value === "number" && Number.isFinite(value);
const ratioOf = (usage) => {
    if (!usage || usage.enabled === false) {
        return null;
    }
    if (isNumber(usage.used) && usage.used >= 0 && isNumber(usage.limit) && usage.limit > 0) {
        return (usage.used / usage.limit) * 100;
    }
    return null;
};
const get = (path) => fetch(path, {credentials: "include"});

const summary = await get("/api/usage-summary");
const summaryFailure = failureOf(summary);
if (summaryFailure) {
    return JSON.stringify(summaryFailure);
}
if (summary.status >= 200 && summary.status <= 299) {
    const s = await summary.json();
    const individual = s.individualUsage ?? {};
    const plan = individual.plan ?? {};
    const team = s.teamUsage ?? {};
    const resetsAt = s.billingCycleEnd ?? null;
    const bars = [];
    const add = (id, label, percent) => {
        if (isNumber(percent) && percent >= 0) {
            bars.push({id, label, percent: Math.min(100, percent), resetsAt});
        }
    };
    if (plan.enabled !== false) {
        const planRatio = ratioOf(plan);
        if (isNumber(plan.totalPercentUsed) && plan.totalPercentUsed >= 0) {
            add("primary", "This month", plan.totalPercentUsed);
        } else if (planRatio !== null) {
            add("primary", "This month", planRatio);
        } else {
            add("auto", "Auto models this month", plan.autoPercentUsed);
            add("api", "API models this month", plan.apiPercentUsed);
        }
    }
    if (bars.length === 0) {
        add("primary", "Personal monthly limit", ratioOf(individual.overall));
    }
    if (bars.length === 0) {
        add("primary", "Shared team monthly limit", ratioOf(team.pooled));
    }
    add("on-demand", "On-demand spending cap", ratioOf(individual.onDemand));
    const membership = s.membershipType;
    const planName =
        typeof membership === "string" && membership.length > 0
            ? membership.charAt(0).toUpperCase() + membership.slice(1)
            : "";
    return JSON.stringify({bars, plan: planName, raw: s});
}
if (summary.status !== 404 && summary.status !== 405) {
    return JSON.stringify({error: "http", status: summary.status});
}

// Accounts that predate the usage summary: monthly request counts.
const checked = async (path) => {
    const response = await get(path);
    const failure = failureOf(response);
    if (failure) {
        return {failure};
    }
    if (response.status < 200 || response.status > 299) {
        return {failure: {error: "http", status: response.status}};
    }
    return {body: await response.json()};
};
const me = await checked("/api/auth/me");
if (me.failure) {
    return JSON.stringify(me.failure);
}
const userId = me.body ? me.body.sub ?? me.body.id : null;
if (userId == null || userId === "") {
    return JSON.stringify({error: "login"});
}
const counted = await checked("/api/usage?user=" + encodeURIComponent(userId));
if (counted.failure) {
    return JSON.stringify(counted.failure);
}
const body = counted.body ?? {};
const requests = body["gpt-4"] ?? {};
const used = requests.numRequestsTotal ?? requests.numRequests;
const limit = requests.maxRequestUsage;
if (!isNumber(used) || !isNumber(limit) || limit <= 0) {
    return JSON.stringify({bars: []});
}
let resetsAt = null;
if (body.startOfMonth != null) {
    const next = new Date(body.startOfMonth);
    if (!Number.isNaN(next.getTime())) {
        next.setUTCMonth(next.getUTCMonth() + 1);
        resetsAt = next.toISOString();
    }
}
return JSON.stringify({
    bars: [
        {
            id: "primary",
            label: "Monthly requests (legacy)",
            percent: Math.min(100, (used / limit) * 100),
            resetsAt,
        },
    ],
});

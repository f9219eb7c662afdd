// Reads the signed-in user's limits from the Claude website's own endpoints. Runs as the body of
// an async function in the website's page; answers JSON text:
//   {usage, plan, overage, prepaid} or {error: "login" | "rate" | "http", status}.
const get = (path) => fetch(path, {credentials: 'include'});

const listed = await get('/api/organizations');
const listFailure = responseError(listed);
if (listFailure) {
    return JSON.stringify(listFailure);
}
const organizations = await listed.json();
if (!Array.isArray(organizations) || organizations.length === 0) {
    return JSON.stringify({error: 'login'});
}
const capabilitiesOf = (organization) =>
    organization && Array.isArray(organization.capabilities) ? organization.capabilities : [];
const organization =
    organizations.find((candidate) => capabilitiesOf(candidate).includes('chat')) ||
    organizations[0];
const base = '/api/organizations/' + encodeURIComponent(organization.uuid);

const answered = await get(base + '/usage');
const usageFailure = responseError(answered);
if (usageFailure) {
    return JSON.stringify(usageFailure);
}
const usage = await answered.json();

const capabilities = capabilitiesOf(organization).join(',');
let plan;
if (capabilities.includes('claude_max')) {
    plan = 'max';
} else if (capabilities.includes('claude_pro')) {
    plan = 'pro';
} else {
    plan = organization.rate_limit_tier ?? organization.billing_type ?? '';
}

const optional = async (path) => {
    try {
        const response = await get(path);
        return response.status >= 200 && response.status <= 299 ? await response.json() : null;
    } catch (e) {
        return null;
    }
};
const [overage, prepaid] = await Promise.all([
    optional(base + '/overage_spend_limit'),
    optional(base + '/prepaid/credits'),
]);
return JSON.stringify({usage, plan, overage, prepaid});

// Shared by the scripts that call one endpoint: the answer for a failed HTTP status, or null for
// a success. 401 and 403 mean the user is not logged in, 429 that they asked too often.
function responseError(response) {
    if (response.status === 401 || response.status === 403) {
        return JSON.stringify({error: "login"});
    }
    if (response.status === 429) {
        return JSON.stringify({error: "rate"});
    }
    if (response.status < 200 || response.status > 299) {
        return JSON.stringify({error: "http", status: response.status});
    }
    return null;
}

// Shared by the scripts that read the website's own endpoints: the answer for a failed HTTP
// status, or null for a success. 401 and 403 mean the user is not logged in, 429 that they asked
// too often.
function responseError(response) {
    if (response.status === 401 || response.status === 403) {
        return {error: 'login'};
    }
    if (response.status === 429) {
        return {error: 'rate'};
    }
    if (response.status < 200 || response.status > 299) {
        return {error: 'http', status: response.status};
    }
    return null;
}

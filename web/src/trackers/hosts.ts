// The trackers' addresses. The hosts are build settings of the native program (its HTTP address
// list is made from the same values), handed to this build by vite.config.ts.

declare const __QUORBEL_HOSTS__: {
  linear: string;
  linearWeb: string;
  asana: string;
  atlassian: string;
  atlassianAccount: string;
};

const hosts = __QUORBEL_HOSTS__;

export const LINEAR_API_URL = `https://${hosts.linear}/graphql`;
export const LINEAR_WEB_HOST = hosts.linearWeb;
export const ASANA_HOST = hosts.asana;
export const ASANA_API_BASE = `https://${hosts.asana}/api/1.0`;
export const ASANA_WEB_BASE = `https://${hosts.asana}`;
export const JIRA_CLOUD_DOMAIN = hosts.atlassian;
export const ATLASSIAN_ACCOUNT_BASE = `https://${hosts.atlassianAccount}`;
export const LINEAR_WEB_BASE = `https://${hosts.linearWeb}`;

/** The sample site shown in the Jira form: "acme" under the cloud domain. */
export const JIRA_SAMPLE_SITE = `acme.${JIRA_CLOUD_DOMAIN}`;

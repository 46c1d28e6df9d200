// Every key a chat request can carry, in the order the box reads them.
export const REQUEST_KEYS = [
  "message",
  "messages",
  "incognito",
  "voice",
  "task_id",
  "web_search",
  "think",
  "client_time",
  "client_timezone",
  "images",
  "files_context",
  "active_document",
];

/** The keys of a request without the ones named. */
export const requestKeysWithout = (...absent: string[]) =>
  REQUEST_KEYS.filter((key) => !absent.includes(key));

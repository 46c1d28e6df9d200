// A multipart form sent to the box through a request object of our own rather than fetch, so the
// sender can show how far the bytes went and stop them halfway. The access token goes with it, and
// only to the box: no workspace or device headers. What the answer means is each sender's to say.
import { isBoxUrl } from "./addresses";

/** How a form upload ended: the box's answer (any status), or why there was none. */
export type FormUploadReply =
  | { type: "answer"; status: number; body: unknown; json: boolean }
  | { type: "offline" }
  | { type: "timeout" }
  | { type: "aborted" };

export interface FormUpload {
  url: string;
  token: string;
  form: FormData;
  /** Bytes sent so far, and the whole when the browser knows it. */
  onProgress?(sent: number, total: number | null): void;
  /** Further request headers, after the token's. */
  headers?: Readonly<Record<string, string>>;
  /** 0 waits as long as it takes. */
  timeoutMs?: number;
  makeXhr?: () => XMLHttpRequest;
}

/** Starts the upload; `abort` stops it, and the reply then says "aborted". */
export function sendFormUpload({
  url,
  token,
  form,
  onProgress,
  headers = {},
  timeoutMs = 0,
  makeXhr = () => new XMLHttpRequest(),
}: FormUpload): { abort(): void; reply: Promise<FormUploadReply> } {
  const xhr = makeXhr();
  const reply = new Promise<FormUploadReply>((resolve) => {
    xhr.open("POST", url);
    if (isBoxUrl(url)) xhr.setRequestHeader("Authorization", `Bearer ${token}`);
    for (const [name, value] of Object.entries(headers)) xhr.setRequestHeader(name, value);
    xhr.timeout = timeoutMs;
    xhr.upload.onprogress = (event) =>
      onProgress?.(event.loaded, event.lengthComputable ? event.total : null);
    xhr.onload = () => {
      let body: unknown = null;
      let json = true;
      try {
        body = JSON.parse(xhr.responseText) as unknown;
      } catch {
        json = false;
      }
      resolve({ type: "answer", status: xhr.status, body, json });
    };
    xhr.onerror = () => resolve({ type: "offline" });
    xhr.ontimeout = () => resolve({ type: "timeout" });
    xhr.onabort = () => resolve({ type: "aborted" });
    xhr.send(form);
  });
  return { abort: () => xhr.abort(), reply };
}

// Where a file the assistant reported can be fetched. The box gives a path under its API root;
// building the address from `apiBase` keeps it on the box's origin whatever the path says, so
// the user's credentials never follow a box value to another host.
import { apiUrl } from "../shell/client";
import type { ChatFileRef } from "./types";

/** The download address of a reported file, or null when the box gave none. */
export const chatFileUrl = (file: Pick<ChatFileRef, "download_url">): string | null =>
  file.download_url ? apiUrl(file.download_url) : null;

// The shapes the chat shares with the pages and the studio that plug into it.

/** A file of the user's cloud as the box reports it. */
export interface ChatFileRef {
  name: string;
  /** With the dot, as ".md". */
  ext: string;
  /** In bytes. */
  size: number;
  rel_path: string;
  /** A path under the box's API root. */
  download_url?: string;
  subfolder?: string;
}

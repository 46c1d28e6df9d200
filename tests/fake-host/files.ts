// Local files as the host reads them for a page: each read answers with the host's own size limit
// and refusal text, so the pages' failure paths meet what the program says.
import type { FakeHost } from "./core";

export const HOST_READ_LIMITS = {
  desktop_read_text_file: {
    bytes: 524_288,
    refusal: "El archivo es muy grande para leer como texto.",
  },
  desktop_read_file_base64: { bytes: 12_582_912, refusal: "La imagen es muy grande." },
  desktop_read_upload_base64: {
    bytes: 157_286_400,
    refusal: "El archivo es muy grande para subir (máx 150 MB).",
  },
} as const;

/** A file on the fake disk: its bytes, or only a size when the test never reads the bytes. */
export type FakeDiskFile = Uint8Array | string | { size: number };

const NOT_FOUND = "El sistema no puede encontrar el archivo especificado. (os error 2)";

/** Answers the three file reads from these files, by path; any other path is not found. */
export function serveLocalFiles(host: FakeHost, files: Record<string, FakeDiskFile>): FakeHost {
  const find = (args: Record<string, unknown>) => {
    const file = files[String(args.path)];
    if (file === undefined || !Object.hasOwn(files, String(args.path))) throw NOT_FOUND;
    return file;
  };
  const sizeOf = (file: FakeDiskFile) =>
    typeof file === "string"
      ? Buffer.byteLength(file, "utf8")
      : file instanceof Uint8Array
        ? file.length
        : file.size;
  const bytesOf = (file: FakeDiskFile) =>
    typeof file === "string"
      ? Buffer.from(file, "utf8")
      : file instanceof Uint8Array
        ? Buffer.from(file)
        : Buffer.alloc(file.size);
  for (const command of ["desktop_read_file_base64", "desktop_read_upload_base64"] as const) {
    host.handle(command, (args) => {
      const file = find(args);
      if (sizeOf(file) > HOST_READ_LIMITS[command].bytes) throw HOST_READ_LIMITS[command].refusal;
      return bytesOf(file).toString("base64");
    });
  }
  host.handle("desktop_read_text_file", (args) => {
    const file = find(args);
    if (sizeOf(file) > HOST_READ_LIMITS.desktop_read_text_file.bytes) {
      throw HOST_READ_LIMITS.desktop_read_text_file.refusal;
    }
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(bytesOf(file));
    } catch {
      throw "El archivo no es texto (es binario).";
    }
  });
  return host;
}

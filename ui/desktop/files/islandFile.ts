// The main window's answer to files dropped on the v3 island: it reads them into the voice
// engine's attachments, tells the island what it took, and then does what the user picked there
// (ask about them, or save them to the cloud instead).
import { fileNameOf } from "../bridge/fileIntent";
import { FILE_OK_WAIT_MS, type IslandFileOk, type IslandFileRequest } from "../island/protocol";
import { fileEnding, isReadableFile } from "./fileKinds";
import {
  failureText,
  readDesktopFile,
  type FileReaders,
  type NewAttachment,
} from "./readDesktopFile";

/** The question each of the island's buttons asks about the attached files. */
export const ISLAND_FILE_QUESTIONS: Readonly<Record<string, string>> = {
  resume: "Resúmelo",
  explica: "Explícame lo importante",
  que: "¿Qué es esto?",
};

export const SAVE_TEXTS = {
  all: "En Mi Nube",
  some: (k: number, n: number) => `${k} de ${n} en Mi Nube`,
  none: "No se pudo guardar",
} as const;

/** The refusal for a file the island does not read, by its ending. */
export function unreadableText(name: string): string {
  const ending = fileEnding(name);
  return ending ? `No leo archivos .${ending}` : "No leo archivos sin extensión";
}

export interface IslandFileDeps {
  /** The voice engine's file operations, read at each use (the engine behind them may change). */
  voice(): {
    attachFile(attachment: NewAttachment & { id: string }): void;
    removeAttachment(id: string): void;
    sendText(text: string): Promise<void>;
  };
  readers: FileReaders;
  upload(path: string, name: string): Promise<unknown>;
  answer(reply: IslandFileOk): void;
  flash(text: string): void;
  now(): number;
}

export interface IslandFileHandler {
  handle(request: IslandFileRequest): Promise<void>;
}

export function createIslandFileHandler(deps: IslandFileDeps): IslandFileHandler {
  // The files of the last drop, waiting for the user's choice or a spoken question.
  let ids: string[] = [];

  async function attach(paths: string[]) {
    const received = deps.now();
    // Earlier files stay with the engine: they may still wait for a question the user says.
    ids = [];
    const added: string[] = [];
    const names: string[] = [];
    let error: string | null = null;
    for (const [index, path] of paths.entries()) {
      const name = fileNameOf(path);
      if (!isReadableFile(name)) {
        error ??= unreadableText(name);
        continue;
      }
      try {
        const attachment = await readDesktopFile({ path, name }, deps.readers);
        const id = `isla-${received}-${index}`;
        deps.voice().attachFile({ ...attachment, id });
        added.push(id);
        names.push(name);
      } catch (failure) {
        error ??= failureText(failure) || `No pude leer ${name}`;
      }
    }
    // The island has given these files up by now; left attached, they would ride along with
    // whatever the user asks next without knowing it.
    if (deps.now() - received >= FILE_OK_WAIT_MS) {
      for (const id of added) deps.voice().removeAttachment(id);
      return;
    }
    ids = added;
    deps.answer({ ok: added.length > 0, names, error });
  }

  async function save(paths: string[]) {
    const voice = deps.voice();
    for (const id of ids) voice.removeAttachment(id);
    ids = [];
    const outcomes = await Promise.allSettled(paths.map((p) => deps.upload(p, fileNameOf(p))));
    const saved = outcomes.filter((o) => o.status === "fulfilled").length;
    if (saved > 0 && saved === paths.length) deps.flash(SAVE_TEXTS.all);
    else if (saved > 0) deps.flash(SAVE_TEXTS.some(saved, paths.length));
    else deps.flash(SAVE_TEXTS.none);
  }

  return {
    async handle({ action, paths }) {
      if (action === "attach") return attach(paths);
      if (action === "save") return save(paths);
      const question = Object.hasOwn(ISLAND_FILE_QUESTIONS, action)
        ? ISLAND_FILE_QUESTIONS[action]
        : undefined;
      if (!question) return;
      ids = [];
      await deps.voice().sendText(question);
    },
  };
}

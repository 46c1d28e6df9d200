// The REM notice: a short recording of the assistant saying it is in its nightly processing,
// fetched from the box ahead of time so it plays the moment the box refuses voice work. Fetching
// is normal, retrying (up to four times, further and further apart) or stood down until an event
// asks again; a play lock and a debounce make a burst of presses speak once.
import {
  apiFetch,
  apiUrl,
  getAccessToken,
  getRefreshToken,
  onAccessTokenChange,
} from "../shell/client";
import { playUrl, type PlayingClip } from "./audioOutput";
import { pageObjectUrls, type ObjectUrls } from "./speechQueue";

export const REM_FALLBACK_TEXT = "Estoy en Fase REM, vuelvo en unos minutos.";
export const REM_MIN_BYTES = 200;
export const REM_RETRY_DELAYS_MS: readonly number[] = [5_000, 15_000, 60_000, 300_000];
export const REM_DEBOUNCE_MS = 1_500;
export const REM_LONGEST_PLAY_MS = 8_000;
export const REM_FALLBACK_LOCK_MS = 5_000;
export const REM_FIRST_FETCH_MS = 100;

export interface RemNoticeDeps {
  /** GET of the notice's audio. */
  fetchNotice(): Promise<Response>;
  /** A session exists: an access token in memory or a refresh token kept for this tab. */
  hasSession(): boolean;
  /** Calls back with true when a session begins; gives the function that stops listening. */
  onSessionStart?(callback: () => void): () => void;
  play(url: string): PlayingClip;
  speech(): SpeechSynthesis | undefined;
  utterance?(text: string): SpeechSynthesisUtterance;
  objectUrls?: ObjectUrls;
  /** Where the page's events are heard. */
  events?: { window: EventTarget; document: Document };
}

export interface RemNotice {
  /** Listens to the page's events and fetches the notice shortly after. */
  start(): void;
  /** Plays the notice, or speaks the fallback text, unless a play ran just now. */
  play(): void;
  /** Drops a pending retry and the stand-down and fetches now (unless a fetch runs). */
  fetchAgain(): void;
  dispose(): void;
}

type FetchOutcome = "kept" | "absent" | "failed";

export function createRemNotice(deps: RemNoticeDeps): RemNotice {
  const urls = deps.objectUrls ?? pageObjectUrls;
  let kept: { url: string; size: number } | null = null;
  let inFlight = false;
  let tried = false;
  let attempts = 0;
  let stoodDown = false;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let firstTimer: ReturnType<typeof setTimeout> | null = null;
  let locked = false;
  let lockTimer: ReturnType<typeof setTimeout> | null = null;
  let lastPlayAt = Number.NEGATIVE_INFINITY;
  let clip: PlayingClip | null = null;
  const cleanups: (() => void)[] = [];

  function keep(url: string, size: number): void {
    if (kept) urls.revoke(kept.url);
    kept = { url, size };
  }

  function drop(): void {
    if (kept) urls.revoke(kept.url);
    kept = null;
  }

  async function request(): Promise<FetchOutcome> {
    try {
      const response = await deps.fetchNotice();
      if (response.status === 404 || response.status === 403) return "absent";
      if (!response.ok) return "failed";
      const blob = await response.blob();
      if (blob.size < REM_MIN_BYTES) return "failed";
      console.info(
        "Aviso REM listo:",
        response.headers.get("X-REM-Voice") ?? "voz desconocida",
        response.headers.get("X-REM-Lang") ?? "idioma desconocido",
      );
      keep(urls.create(blob), blob.size);
      return "kept";
    } catch {
      return "failed";
    }
  }

  async function fetchNotice(): Promise<void> {
    if (inFlight || !deps.hasSession()) return;
    inFlight = true;
    tried = true;
    let outcome: FetchOutcome;
    try {
      outcome = await request();
    } finally {
      inFlight = false;
    }
    if (outcome === "kept") {
      attempts = 0;
      stoodDown = false;
    } else if (outcome === "absent" || attempts >= REM_RETRY_DELAYS_MS.length) {
      stoodDown = true;
    } else {
      const delay = REM_RETRY_DELAYS_MS[attempts];
      attempts += 1;
      retryTimer = setTimeout(() => {
        retryTimer = null;
        void fetchNotice();
      }, delay);
    }
  }

  function fetchAgain(): void {
    if (inFlight) return;
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
    attempts = 0;
    stoodDown = false;
    void fetchNotice();
  }

  function release(): void {
    if (lockTimer !== null) clearTimeout(lockTimer);
    lockTimer = null;
    locked = false;
    const playing = clip;
    clip = null;
    playing?.stop();
  }

  function speakFallback(): void {
    try {
      const synthesis = deps.speech();
      if (!synthesis) return;
      const utterance = deps.utterance
        ? deps.utterance(REM_FALLBACK_TEXT)
        : new SpeechSynthesisUtterance(REM_FALLBACK_TEXT);
      utterance.lang = "es-MX";
      utterance.rate = 0.95;
      utterance.pitch = 1;
      synthesis.cancel();
      synthesis.speak(utterance);
    } catch {
      // Without a working speech synthesis the fallback is silent.
    }
  }

  function play(): void {
    const now = Date.now();
    if (locked || now - lastPlayAt < REM_DEBOUNCE_MS) return;
    locked = true;
    lastPlayAt = now;
    lockTimer = setTimeout(release, REM_LONGEST_PLAY_MS);
    if (kept && kept.size >= REM_MIN_BYTES) {
      const playing = deps.play(kept.url);
      clip = playing;
      void playing.done.then((end) => {
        // The longest-play timer already cut it and freed the lock.
        if (clip !== playing) return;
        clip = null;
        release();
        if (end === "refused") {
          drop();
          fetchAgain();
          speakFallback();
        } else if (end === "error") {
          fetchAgain();
        }
      });
      return;
    }
    if (!inFlight) fetchAgain();
    speakFallback();
    if (lockTimer !== null) clearTimeout(lockTimer);
    lockTimer = setTimeout(release, REM_FALLBACK_LOCK_MS);
  }

  function listen(target: EventTarget, name: string, handler: () => void): void {
    target.addEventListener(name, handler);
    cleanups.push(() => target.removeEventListener(name, handler));
  }

  return {
    start() {
      const win = deps.events?.window ?? window;
      const doc = deps.events?.document ?? document;
      listen(win, "rem-blocked", play);
      listen(win, "rem-nce-finished", fetchAgain);
      listen(win, "rem-voice-changed", fetchAgain);
      listen(win, "online", () => {
        if (!kept) fetchAgain();
      });
      listen(doc, "visibilitychange", () => {
        if (doc.visibilityState === "visible" && (!kept || stoodDown)) fetchAgain();
      });
      // A sign-in after load would otherwise leave the notice unfetched until the first press.
      if (deps.onSessionStart) {
        cleanups.push(
          deps.onSessionStart(() => {
            if (!tried) void fetchNotice();
          }),
        );
      }
      firstTimer = setTimeout(() => {
        firstTimer = null;
        void fetchNotice();
      }, REM_FIRST_FETCH_MS);
    },
    play,
    fetchAgain,
    dispose() {
      for (const cleanup of cleanups.splice(0)) cleanup();
      for (const timer of [firstTimer, retryTimer]) if (timer !== null) clearTimeout(timer);
      firstTimer = null;
      retryTimer = null;
      release();
      drop();
    },
  };
}

const REM_PATH = `rem/audio?${new URLSearchParams({ lang: "es" })}`;

function pageDeps(): RemNoticeDeps {
  return {
    fetchNotice: () => apiFetch(apiUrl(REM_PATH)),
    hasSession: () => Boolean(getAccessToken() || getRefreshToken()),
    onSessionStart: (callback) =>
      onAccessTokenChange((token) => {
        if (token) callback();
      }),
    play: playUrl,
    speech: () => (typeof speechSynthesis === "undefined" ? undefined : speechSynthesis),
  };
}

let pageNotice: RemNotice | null = null;

/** Starts the page's REM notice once (the main window's page entry calls it). */
export function initRemNotice(): void {
  if (pageNotice) return;
  pageNotice = createRemNotice(pageDeps());
  pageNotice.start();
}

/** Plays the REM notice: the box refused voice work, or the user tried to talk while it rests. */
export function playRemNotice(): void {
  initRemNotice();
  pageNotice?.play();
}

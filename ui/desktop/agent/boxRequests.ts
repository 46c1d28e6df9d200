// What the agent tells the box: the acknowledgement of each command and the screen to analyse.
// Both go with the signed-in session while there is one, else with the kiosk session, and only
// ever to the box's own address.
import { absoluteUrl, apiFetch, getAccessToken } from "../../shell/client";
import { kioskFetch } from "../../shell/kiosk";

export const ACTION_ACK_PATH = "/api/v1/desktop/action-ack";
export const VISION_PATH = "/api/v1/desktop/vision";

export type AgentFetch = (path: string, body: unknown) => Promise<Response>;

/** POSTs a JSON body to a path of the box. */
export const agentFetch: AgentFetch = (path, body) => {
  const url = absoluteUrl(path);
  const init: RequestInit = {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  };
  return getAccessToken() ? apiFetch(url, init) : kioskFetch(url, init);
};

export interface ActionAck {
  command_id: string;
  device_id: string;
  accepted: boolean;
  executed: boolean;
  reason: string;
}

/** Sends one acknowledgement; one that cannot be sent is dropped, never retried. */
export async function sendActionAck(ack: ActionAck, send: AgentFetch = agentFetch): Promise<void> {
  try {
    await send(ACTION_ACK_PATH, ack);
  } catch {
    // The box hears nothing of this command; it keeps its own time-out for it.
  }
}

export const VISION_FAILED_TEXT = "el análisis de la pantalla falló";

/** Hands the captured screen to the box; throws the failure text unless the box took it. */
export async function requestVision(
  request: { command_id: string; image: string; question: string },
  send: AgentFetch = agentFetch,
): Promise<void> {
  let ok = false;
  try {
    ok = (await send(VISION_PATH, request)).ok;
  } catch {
    // Not sent is not analysed: the box gets the failure in the acknowledgement instead.
  }
  if (!ok) throw new Error(VISION_FAILED_TEXT);
}

// The devices page's calls to the box, under the API root with this device's headers; ids in paths
// are encoded, and a failure comes back as null or false, never as a throw.
import { apiFetch, boxExchange, deviceHeaders, type Fetcher } from "../../shell/client";
import {
  readDeviceAudit,
  readDeviceLink,
  readDeviceSessions,
  readLinkedDevices,
  readTunnel,
  type DeviceAuditEvent,
  type DeviceLink,
  type DeviceSession,
  type LinkedDevice,
  type TunnelStatus,
} from "./devices";

export interface DevicesApi {
  devices(): Promise<LinkedDevice[] | null>;
  sessions(): Promise<DeviceSession[] | null>;
  tunnel(): Promise<TunnelStatus | null>;
  audit(): Promise<DeviceAuditEvent[] | null>;
  revokeDevice(id: string): Promise<boolean>;
  closeSession(id: string): Promise<boolean>;
  generateLink(): Promise<DeviceLink | null>;
}

export function createDevicesApi(request: Fetcher = apiFetch): DevicesApi {
  const call = async (method: string, path: string, answer?: "text") =>
    boxExchange(path, { method, headers: await deviceHeaders(), request, answer });
  async function read<T>(path: string, parse: (value: unknown) => T | null, method = "GET") {
    const reply = await call(method, path);
    return reply.ok ? parse(reply.value) : null;
  }
  // A removal is done when the box says so, whatever words come with it.
  const succeeded = async (method: string, path: string) => (await call(method, path, "text")).ok;

  return {
    devices: () => read("devices", readLinkedDevices),
    sessions: () => read("devices/sessions", readDeviceSessions),
    tunnel: () => read("devices/tunnel/status", readTunnel),
    audit: () => read("devices/audit?limit=30", readDeviceAudit),
    revokeDevice: (id) => succeeded("DELETE", `devices/${encodeURIComponent(id)}`),
    closeSession: (id) => succeeded("DELETE", `devices/sessions/${encodeURIComponent(id)}`),
    generateLink: () => read("devices/link/generate", readDeviceLink, "POST"),
  };
}

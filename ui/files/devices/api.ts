// The devices page's calls to the box, under the API root with this device's headers; ids in paths
// are encoded, and a failure comes back as null or false, never as a throw.
import { apiFetch, apiUrl, deviceHeaders, type Fetcher } from "../../shell/client";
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
  async function call(method: string, path: string): Promise<Response | null> {
    try {
      return await request(apiUrl(path), { method, headers: await deviceHeaders() });
    } catch {
      return null;
    }
  }
  async function read<T>(path: string, parse: (value: unknown) => T | null, method = "GET") {
    const response = await call(method, path);
    if (!response?.ok) return null;
    try {
      return parse(await response.json());
    } catch {
      return null;
    }
  }
  const succeeded = async (method: string, path: string) => (await call(method, path))?.ok === true;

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

// The cloud screens' model, shared by both designs' views: what each section reads from the box,
// whether its last read failed, and the reads again after a change. The views keep their layout,
// their texts and when they read again (the classic panels after every change, the v3 sections
// only when a change failed).
import { useCallback, useEffect, useState } from "react";
import type { BoxFailure, BoxReply } from "../../shell/client";
import { cloudApi, type Destination, type InboxItem } from "./cloudApi";
import { readVerification, failedVerification, type Verification } from "./rules";

export interface CloudRead<T> {
  /** Null until the first answer; a failed read again keeps what was shown. */
  value: T | null;
  failure: BoxFailure | null;
  load(): Promise<void>;
  set(change: (now: T | null) => T | null): void;
  /** Forgets the last failure, as a closed banner does. */
  dismiss(): void;
}

/** One section's read, made when the section opens; `read` must be the same function each time. */
export function useCloudRead<T>(read: () => Promise<BoxReply<T>>): CloudRead<T> {
  const [value, setValue] = useState<T | null>(null);
  const [failure, setFailure] = useState<BoxFailure | null>(null);
  const load = useCallback(async () => {
    const reply = await read();
    if (reply.ok) {
      setValue(reply.value);
      setFailure(null);
    } else setFailure(reply);
  }, [read]);
  useEffect(() => {
    void load();
  }, [load]);
  const dismiss = useCallback(() => setFailure(null), []);
  return { value, failure, load, set: setValue, dismiss };
}

export interface CloudInbox extends CloudRead<InboxItem[]> {
  /** Takes an item off the list without asking the box again. */
  drop(item: InboxItem): void;
}

export function useCloudInbox(): CloudInbox {
  const read = useCloudRead(cloudApi.inbox);
  const { set } = read;
  const drop = useCallback(
    (item: InboxItem) => set((now) => (now ?? []).filter((i) => i.rel_path !== item.rel_path)),
    [set],
  );
  return { ...read, drop };
}

export const useCloudDestinations = (): CloudRead<Destination[]> =>
  useCloudRead(cloudApi.destinations);

export const useCloudUsage = () => useCloudRead(cloudApi.usage);

export interface AuditCheck {
  verification: Verification;
  /** When the box answered, for "verificado hace N min". */
  at: number;
}

/** The audit chain's verification, read when the section opens; `word` says why one failed. */
export function useAuditVerification(word: (failure: BoxFailure) => string) {
  const [check, setCheck] = useState<AuditCheck | null>(null);
  const [wording] = useState(() => word);
  const verify = useCallback(async () => {
    const reply = await cloudApi.verify();
    setCheck({
      verification: reply.ok ? readVerification(reply.value) : failedVerification(wording(reply)),
      at: Date.now(),
    });
  }, [wording]);
  useEffect(() => {
    void verify();
  }, [verify]);
  return { check, verify };
}

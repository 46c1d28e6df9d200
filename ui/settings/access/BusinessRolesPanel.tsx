// The classic section of a business's roles: how the assistant speaks to each one and which files
// each may receive.
import type { ClassicPanelProps } from "../types";
import { FileAccessPanel } from "./FileAccessPanel";
import { RolePreamblesPanel } from "./RolePreamblesPanel";

export function BusinessRolesPanel(props: ClassicPanelProps) {
  return (
    <div className="space-y-4">
      <RolePreamblesPanel {...props} />
      <FileAccessPanel {...props} />
    </div>
  );
}

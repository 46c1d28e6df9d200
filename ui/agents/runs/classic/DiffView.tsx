// A classic line diff: every line with its sign, and the counts of added and removed lines.
import type { ClassicDiff } from "../lineDiff";

const LINE_CLASS = {
  "+": "bg-green-50 text-green-800",
  "-": "bg-red-50 text-red-800",
  " ": "",
} as const;

export function DiffView({ diff, label }: { diff: ClassicDiff; label: string }) {
  return (
    <div aria-label={label} role="group" className="space-y-1">
      <p className="text-xs">
        <span className="text-green-700">+{diff.added}</span>{" "}
        <span className="text-red-700">−{diff.removed}</span>
      </p>
      <pre className="max-h-96 overflow-auto rounded border text-xs">
        {diff.lines.map((line, i) => (
          <div key={i} className={LINE_CLASS[line.sign]}>
            {line.sign} {line.text}
          </div>
        ))}
      </pre>
    </div>
  );
}

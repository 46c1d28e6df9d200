import { forwardRef } from "react";

export interface HiddenFilePickerProps {
  accept: string;
  testId: string;
  onPick(file: File): void;
}

/**
 * The file input behind a bar's "Adjuntar archivo" button. Its value is cleared on each choice, so
 * the same file chosen twice is read twice.
 */
export const HiddenFilePicker = forwardRef<HTMLInputElement, HiddenFilePickerProps>(
  function HiddenFilePicker({ accept, testId, onPick }, ref) {
    return (
      <input
        ref={ref}
        type="file"
        hidden
        accept={accept}
        data-testid={testId}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) onPick(file);
        }}
      />
    );
  },
);

// The frames that show box content: PDFs from bytes we hold, the box's HTML with no permissions.
export { BoxHtmlFrame, PdfFrame, PDF_TYPE } from "./BoxFrames";
export type { BoxHtmlFrameProps, PdfFrameProps } from "./BoxFrames";

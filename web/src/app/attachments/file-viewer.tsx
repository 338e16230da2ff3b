// An image attachment shown over the window, with its name, size and a Save button.
import { Dialog } from "radix-ui";
import { Button } from "../kit/button";
import { formatBytes } from "./attachments";

export interface Viewing {
  name: string;
  size: number;
  url: string;
  onSend(): void;
}

export function FileViewer({ viewing, container, onClose }: { viewing: Viewing | null; container?: HTMLElement | null; onClose(): void }) {
  return (
    <Dialog.Root open={viewing !== null} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal container={container ?? undefined}>
        <Dialog.Overlay className="file-viewer-overlay" />
        <Dialog.Content
          className="file-viewer"
          aria-describedby={undefined}
          onClick={(event) => {
            if (event.target === event.currentTarget) onClose();
          }}
        >
          {viewing && (
            <>
              <img src={viewing.url} alt={viewing.name} />
              <div className="file-viewer-bar">
                <Dialog.Title>{viewing.name}</Dialog.Title>
                <span>{formatBytes(viewing.size)}</span>
                <Button variant="outline" size="sm" onClick={viewing.onSend}>
                  Save
                </Button>
                <Button variant="ghost" size="sm" onClick={onClose}>
                  Close
                </Button>
              </div>
            </>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

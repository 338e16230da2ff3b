import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../kit/alert-dialog";
import type { ConfirmRequest } from "./texts";

export function ConfirmDialog({ request, onClose }: { request: ConfirmRequest | null; onClose: () => void }) {
  return (
    <AlertDialog open={request !== null} onOpenChange={(open) => !open && onClose()}>
      {request ? (
        <AlertDialogContent style={{ width: 360 }} data-testid="confirm-dialog">
          <AlertDialogHeader>
            <AlertDialogTitle>{request.title}</AlertDialogTitle>
            <AlertDialogDescription>{request.body}</AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            {request.acknowledge ? null : <AlertDialogCancel>Cancel</AlertDialogCancel>}
            <AlertDialogAction
              variant={request.acknowledge ? "default" : "destructive"}
              onClick={() => {
                request.run();
                onClose();
              }}
            >
              {request.action}
            </AlertDialogAction>
          </AlertDialogFooter>
        </AlertDialogContent>
      ) : null}
    </AlertDialog>
  );
}

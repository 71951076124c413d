IF SOURCE DRIVE 65 { WRITETEXT "started from drive A^" }
IF DEST DRIVE 0 { WRITETEXT "no destination drive yet^" }
IF SELECT 0 0 { WRITETEXT "selections start at 0^" }
IF SELECT 16 0 { WRITETEXT "slot 16 too^" }
IF SELECT 17 0 { WRITETEXT "not run, slot 17^" }
IF SELECT -1 0 { WRITETEXT "not run, slot -1^" }
IF ERROR { WRITETEXT "not run, no error^" }
IF BACKUP { WRITETEXT "not run, no backup^" }
END "done"
/* expect:
started from drive A
no destination drive yet
selections start at 0
slot 16 too
done
*/

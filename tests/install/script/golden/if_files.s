/* Before CD, names are taken from the current directory, the root of A. */
IF SOURCE EXISTS "DISK1\README.TXT" { WRITETEXT "README.TXT is there^" }
IF SOURCE EXISTS "disk1\locked.txt" { WRITETEXT "a read-only file is there^" }
IF SOURCE ABSENT "DISK1\NONE.TXT" { WRITETEXT "NONE.TXT is absent^" }
IF SOURCE ABSENT "DISK1\LOCKED.TXT" { WRITETEXT "not run, LOCKED.TXT is there^" }
IF DEST EXISTS "C:\RO.TXT" { WRITETEXT "C:\RO.TXT is there^" }
IF DEST ABSENT "C:\RO.TXT" { WRITETEXT "not run, RO.TXT is there^" }
IF DEST ABSENT "C:\OLD.TXT" { WRITETEXT "not run, OLD.TXT is there^" }
IF DEST EXISTS "C:\NEW.TXT" { WRITETEXT "not run, no NEW.TXT^" }
IF DEST FREE 0 { WRITETEXT "the current drive answers^" }
END "done"
/* expect:
README.TXT is there
a read-only file is there
NONE.TXT is absent
C:\RO.TXT is there
the current drive answers
done
*/

PROMPT FOO WRITETEXT "after PROMPT FOO^"
IF SOURCE BAR WRITETEXT "after IF SOURCE BAR^"
FROBNICATE WRITETEXT "after an unknown word^"
MAINX "a dropped title" WRITETEXT "after MAINX^"
END "done"
/* expect:
after PROMPT FOO
after IF SOURCE BAR
after an unknown word
after MAINX
done
*/

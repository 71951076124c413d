END "C:\KIT\Nsecond\nthird\"
/* expect:
C:\KIT
second
third\
*/

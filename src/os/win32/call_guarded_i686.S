/* int __cdecl linkmend_call_guarded(void (*routine)(void*), void* context)
 *
 * Frame, from the record upwards:
 *   record+0  previous registration (fs:0 on entry)
 *   record+4  handler
 *   record+8  the guard's frame pointer, to resume with
 *   then saved edi, esi, ebx, ebp, return address, routine, context.
 */
        .text
        .globl  _linkmend_call_guarded
        .def    _linkmend_call_guarded; .scl 2; .type 32; .endef
_linkmend_call_guarded:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        pushl   $guard_handler
        pushl   %fs:0
        movl    %esp, %fs:0
        pushl   12(%ebp)
        call    *8(%ebp)
        addl    $4, %esp
        movl    $1, %eax
guard_leave:
        /* esp points at the record here on both paths. */
        movl    (%esp), %ecx
        movl    %ecx, %fs:0
        addl    $12, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

/* EXCEPTION_DISPOSITION __cdecl guard_handler(EXCEPTION_RECORD*, void* frame, CONTEXT*, void*)
 * Unwinding passes go on (ExceptionContinueSearch); an exception being dispatched is caught:
 * the registrations above the guard's are unwound, then the guard returns 0. */
guard_handler:
        movl    4(%esp), %eax
        testl   $6, 4(%eax)             /* EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND */
        jz      1f
        movl    $1, %eax
        ret
1:
        movl    8(%esp), %ebx           /* the guard's registration record */
        pushl   $0                      /* return value */
        pushl   %eax                    /* exception record */
        pushl   $2f                     /* target ip (unused on x86) */
        pushl   %ebx                    /* target frame */
        call    _RtlUnwind@16
2:
        movl    8(%esp), %ebx           /* reloaded: RtlUnwind need not keep ebx */
        movl    %ebx, %esp
        movl    8(%ebx), %ebp
        xorl    %eax, %eax
        jmp     guard_leave
